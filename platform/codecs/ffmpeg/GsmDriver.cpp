/*
 * Describes GSM 6.10 in its WAV block layout to the codec service. Only 8 kHz mono with 65-byte
 * blocks of 320 samples is accepted or built, and the FFmpeg setup names an encoder and a decoder
 * of different names for that one layout.
 */
#include "platform/codecs/ffmpeg/CodecDrivers.h"
#include "platform/codecs/ffmpeg/FormatTexts.h"

namespace platform::codecs::ffmpeg {

namespace {

constexpr DriverTexts Texts = {
    "GSM 6.10", "GSM 6.10 (libgsm through FFmpeg)",
    "libgsm (c) Jutta Degener and Carsten Bormann; FFmpeg (c) the FFmpeg developers",
    "Converts between 16-bit PCM and the GSM 06.10 full-rate speech codec in the WAV block layout: "
    "8 kHz mono, two 260-bit frames in each 65-byte block of 320 samples."};

constexpr std::uint16_t BlockAlign = 65;
constexpr std::uint16_t SamplesPerBlock = 320;
constexpr std::uint32_t Rate = 8000;

}  // namespace

// Two extra bytes after the header hold the samples per block.
GsmDriver::GsmDriver()
    : CodecDriver(tags::Gsm610, Texts, support::Codec, WaveFormat::HeaderSize + 2)
{
}

bool GsmDriver::HasTag(std::uint16_t tag) const
{
    return tag == tags::Gsm610;
}

bool GsmDriver::CanDecode(const WaveFormat& format) const
{
    // Neither bitsPerSample nor the extra bytes are checked here; the block size alone fixes the
    // layout.
    return format.tag == tags::Gsm610 && format.channels == 1 && format.samplesPerSec == Rate
           && format.blockAlign == BlockAlign;
}

std::vector<WaveFormat> GsmDriver::OfferedFormats() const
{
    return {*FormatFor(tags::Gsm610, 1, Rate)};
}

std::optional<WaveFormat> GsmDriver::FormatFor(std::uint16_t tag, std::uint16_t channels,
                                               std::uint32_t samplesPerSec) const
{
    WaveFormat format;
    format.tag = tag;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.blockAlign = BlockAlign;
    // 8000 * 65 / 320 gives 1625 bytes per second for the offered format.
    format.avgBytesPerSec = samplesPerSec * BlockAlign / SamplesPerBlock;
    format.bitsPerSample = 0;
    format.extra.resize(2);
    // Samples per block (320), stored little-endian as the record's only extra field.
    WriteLe16(format.extra.data(), SamplesPerBlock);
    if (!CanEncode(format))
        return std::nullopt;
    return format;
}

std::string GsmDriver::Text(const WaveFormat& format) const
{
    return RateAndChannelsText(format);
}

CodecSetup GsmDriver::Setup(const WaveFormat&) const
{
    CodecSetup setup;
    setup.encoder = "libgsm_ms";
    // The encoder and decoder names differ, but both are set up with the same 65-byte block.
    setup.decoder = "gsm_ms";
    setup.blockAlign = BlockAlign;
    setup.samplesPerBlock = SamplesPerBlock;
    setup.maxBlockBytes = BlockAlign;
    return setup;
}

}  // namespace platform::codecs::ffmpeg
