/*
 * Describes the G.711 A-law and u-law formats to the codec service: which records it decodes, the
 * records it offers for encoding, their text, and the FFmpeg settings used to convert them. Each
 * sample takes one byte per channel, so a block is a single sample frame.
 */
#include "platform/codecs/ffmpeg/CodecDrivers.h"
#include "platform/codecs/ffmpeg/FormatTexts.h"

namespace platform::codecs::ffmpeg {

namespace {

constexpr DriverTexts Texts = {
    "CCITT G.711", "CCITT G.711 A-Law and u-Law (FFmpeg)", "Copyright (c) the FFmpeg developers",
    "Converts between 16-bit PCM and the 8-bit logarithmic A-law and u-law encodings of ITU-T "
    "G.711, mono or stereo, 8 kHz to 48 kHz."};

}  // namespace

// The driver is registered under the A-law tag, and HasTag makes it answer for u-law as well; the
// record size is the bare header.
G711Driver::G711Driver() : CodecDriver(tags::ALaw, Texts, support::Codec, WaveFormat::HeaderSize) {}

bool G711Driver::HasTag(std::uint16_t tag) const
{
    return tag == tags::ALaw || tag == tags::MuLaw;
}

bool G711Driver::CanDecode(const WaveFormat& format) const
{
    // One byte per sample, so a stereo record must have blockAlign 2 and a mono one 1.
    return HasTag(format.tag) && format.bitsPerSample == 8 && format.channels >= 1
           && format.channels <= 2 && format.blockAlign == format.channels
           && format.samplesPerSec >= MinCodecRate && format.samplesPerSec <= MaxCodecRate;
}

std::vector<WaveFormat> G711Driver::OfferedFormats() const
{
    std::vector<WaveFormat> formats;
    // The list nests two tags, then each rate of CodecRates, then both channel counts.
    for (const std::uint16_t tag : {tags::ALaw, tags::MuLaw})
        for (const std::uint32_t rate : CodecRates)
            for (std::uint16_t channels = 1; channels <= 2; ++channels)
                formats.push_back(*FormatFor(tag, channels, rate));
    return formats;
}

std::optional<WaveFormat> G711Driver::FormatFor(std::uint16_t tag, std::uint16_t channels,
                                                std::uint32_t samplesPerSec) const
{
    WaveFormat format = PcmWaveFormat(tag, channels, samplesPerSec, 8);
    if (!CanEncode(format))
        return std::nullopt;
    return format;
}

std::string G711Driver::Text(const WaveFormat& format) const
{
    return SampledFormatText(format);
}

CodecSetup G711Driver::Setup(const WaveFormat& format) const
{
    const bool aLaw = format.tag == tags::ALaw;
    CodecSetup setup;
    setup.encoder = aLaw ? "pcm_alaw" : "pcm_mulaw";
    setup.decoder = setup.encoder;
    // One sample frame per block, so blockAlign and the largest block both equal the channel
    // count.
    setup.blockAlign = format.channels;
    setup.samplesPerBlock = 1;
    setup.maxBlockBytes = format.channels;
    setup.bitsPerCodedSample = 8;
    return setup;
}

}  // namespace platform::codecs::ffmpeg
