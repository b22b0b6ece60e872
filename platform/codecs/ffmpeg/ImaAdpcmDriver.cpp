/*
 * Describes 4-bit IMA ADPCM in the WAV block layout to the codec service. A block's byte count
 * fixes its samples per block through SamplesPerBlock, which the checks, the record building and
 * the FFmpeg setup all share. Encoding also needs a block size that IsEncodableAdpcmBlock accepts
 * and, when the record states its samples per block, a matching value.
 */
#include "platform/codecs/ffmpeg/AdpcmBlocks.h"
#include "platform/codecs/ffmpeg/CodecDrivers.h"
#include "platform/codecs/ffmpeg/FormatTexts.h"

namespace platform::codecs::ffmpeg {

namespace {

constexpr DriverTexts Texts = {
    "IMA ADPCM", "IMA ADPCM (FFmpeg)", "Copyright (c) the FFmpeg developers",
    "Converts between 16-bit PCM and 4-bit IMA ADPCM in the block layout of WAV files, mono or "
    "stereo, 8 kHz to 48 kHz."};

// Each block starts with 4 header bytes per channel (the first sample and the step index).
int SamplesPerBlock(std::uint16_t blockAlign, std::uint16_t channels)
{
    // Per channel, the header gives one sample and each later byte gives two: a 256-byte mono
    // block or a 512-byte stereo block gives (256 - 4) * 2 + 1 = 505.
    return (blockAlign / channels - 4) * 2 + 1;
}

}  // namespace

ImaAdpcmDriver::ImaAdpcmDriver()
    : CodecDriver(tags::ImaAdpcm, Texts, support::Codec, WaveFormat::HeaderSize + 2)
{
}

bool ImaAdpcmDriver::HasTag(std::uint16_t tag) const
{
    return tag == tags::ImaAdpcm;
}

bool ImaAdpcmDriver::CanDecode(const WaveFormat& format) const
{
    // Each channel's share must be a whole multiple of 4 bytes and larger than the 4-byte header,
    // so it is at least 8 bytes.
    return format.tag == tags::ImaAdpcm && format.bitsPerSample == 4 && format.channels >= 1
           && format.channels <= 2 && format.samplesPerSec >= MinCodecRate
           && format.samplesPerSec <= MaxCodecRate && format.blockAlign > 4 * format.channels
           && format.blockAlign % (4 * format.channels) == 0;
}

bool ImaAdpcmDriver::CanEncode(const WaveFormat& format) const
{
    // The samples per block, when given, must be those the encoder writes.
    const bool samplesMatch =
        format.extra.size() < 2
        || ReadLe16(format.extra.data()) == SamplesPerBlock(format.blockAlign, format.channels);
    // samplesMatch reads the extra bytes only when they hold 2 bytes; a record without the field
    // passes.
    return CanDecode(format) && IsEncodableAdpcmBlock(format.blockAlign) && samplesMatch;
}

std::vector<WaveFormat> ImaAdpcmDriver::OfferedFormats() const
{
    std::vector<WaveFormat> formats;
    for (const std::uint32_t rate : CodecRates)
        for (std::uint16_t channels = 1; channels <= 2; ++channels)
            formats.push_back(*FormatFor(tags::ImaAdpcm, channels, rate));
    return formats;
}

std::optional<WaveFormat> ImaAdpcmDriver::FormatFor(std::uint16_t tag, std::uint16_t channels,
                                                    std::uint32_t samplesPerSec) const
{
    WaveFormat format;
    format.tag = tag;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.blockAlign = UsualAdpcmBlockAlign(channels, samplesPerSec);
    format.bitsPerSample = 4;
    const int samples = SamplesPerBlock(format.blockAlign, channels);
    // Rounded down: 8000 Hz with 256-byte mono blocks gives 8000 * 256 / 505 = 4055 bytes per
    // second.
    format.avgBytesPerSec = samplesPerSec * format.blockAlign / samples;
    format.extra.resize(2);
    WriteLe16(format.extra.data(), static_cast<std::uint16_t>(samples));
    if (!CanEncode(format))
        return std::nullopt;
    return format;
}

std::string ImaAdpcmDriver::Text(const WaveFormat& format) const
{
    return SampledFormatText(format);
}

CodecSetup ImaAdpcmDriver::Setup(const WaveFormat& format) const
{
    CodecSetup setup;
    setup.encoder = "adpcm_ima_wav";
    setup.decoder = "adpcm_ima_wav";
    setup.blockAlign = format.blockAlign;
    setup.samplesPerBlock = SamplesPerBlock(format.blockAlign, format.channels);
    setup.maxBlockBytes = format.blockAlign;
    setup.bitsPerCodedSample = 4;
    setup.encoderBlockSize = format.blockAlign;
    return setup;
}

}  // namespace platform::codecs::ffmpeg
