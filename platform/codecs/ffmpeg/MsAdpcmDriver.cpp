/*
 * Describes 4-bit ADPCM with a fixed table of predictor coefficients (tag MsAdpcm) to the codec
 * service. Records must carry the seven standard predictor pairs in their extra bytes, because the
 * FFmpeg codec uses only those: FormatFor writes the pairs and HasStandardCoefficients checks
 * them. Samples per block follow from the block size through SamplesPerBlock, which the checks,
 * the records and the FFmpeg setup share.
 */
#include "platform/codecs/ffmpeg/AdpcmBlocks.h"
#include "platform/codecs/ffmpeg/CodecDrivers.h"
#include "platform/codecs/ffmpeg/FormatTexts.h"

#include <algorithm>

namespace platform::codecs::ffmpeg {

namespace {

constexpr DriverTexts Texts = {
    "Microsoft ADPCM", "Microsoft ADPCM (FFmpeg)", "Copyright (c) the FFmpeg developers",
    "Converts between 16-bit PCM and 4-bit Microsoft ADPCM with its standard table of predictor "
    "coefficients, mono or stereo, 8 kHz to 48 kHz."};

// The seven standard predictor coefficient pairs, which FFmpeg's codec always uses.
constexpr std::int16_t Coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                             {240, 0}, {460, -208}, {392, -232}};
// Samples per block, the number of pairs, then the pairs.
constexpr std::size_t ExtraSize = 4 + sizeof Coefficients;

// Each block starts with 7 header bytes per channel (predictor, delta and two samples).
int SamplesPerBlock(std::uint16_t blockAlign, std::uint16_t channels)
{
    // Per channel, the header gives two samples and each later byte gives two: a 256-byte mono
    // block gives (256 - 7) * 2 + 2 = 500.
    return (blockAlign / channels - 7) * 2 + 2;
}

bool HasStandardCoefficients(const WaveFormat& format)
{
    // The extra bytes must reach ExtraSize (4 + 28 = 32) and declare at least seven pairs; only
    // the first seven are compared, so a record that declares more still passes.
    if (format.extra.size() < ExtraSize || ReadLe16(format.extra.data() + 2) < 7)
        return false;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j)
            if (static_cast<std::int16_t>(ReadLe16(format.extra.data() + 4 + 4 * i + 2 * j))
                != Coefficients[i][j])
                return false;
    return true;
}

}  // namespace

MsAdpcmDriver::MsAdpcmDriver()
    : CodecDriver(tags::MsAdpcm, Texts, support::Codec, WaveFormat::HeaderSize + ExtraSize)
{
}

bool MsAdpcmDriver::HasTag(std::uint16_t tag) const
{
    return tag == tags::MsAdpcm;
}

bool MsAdpcmDriver::CanDecode(const WaveFormat& format) const
{
    // There must be at least one data byte beyond the 7-byte header of each channel; unlike IMA,
    // the block only has to split evenly among the channels.
    return format.tag == tags::MsAdpcm && format.bitsPerSample == 4 && format.channels >= 1
           && format.channels <= 2 && format.samplesPerSec >= MinCodecRate
           && format.samplesPerSec <= MaxCodecRate && format.blockAlign > 7 * format.channels
           && format.blockAlign % format.channels == 0 && HasStandardCoefficients(format);
}

bool MsAdpcmDriver::CanEncode(const WaveFormat& format) const
{
    // CanDecode has already required the full extra bytes, so this read of the stated samples per
    // block stays within them.
    return CanDecode(format) && IsEncodableAdpcmBlock(format.blockAlign)
           && ReadLe16(format.extra.data()) == SamplesPerBlock(format.blockAlign, format.channels);
}

std::vector<WaveFormat> MsAdpcmDriver::OfferedFormats() const
{
    std::vector<WaveFormat> formats;
    for (const std::uint32_t rate : CodecRates)
        for (std::uint16_t channels = 1; channels <= 2; ++channels)
            formats.push_back(*FormatFor(tags::MsAdpcm, channels, rate));
    return formats;
}

std::optional<WaveFormat> MsAdpcmDriver::FormatFor(std::uint16_t tag, std::uint16_t channels,
                                                   std::uint32_t samplesPerSec) const
{
    WaveFormat format;
    format.tag = tag;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.blockAlign = UsualAdpcmBlockAlign(channels, samplesPerSec);
    format.bitsPerSample = 4;
    const int samples = SamplesPerBlock(format.blockAlign, channels);
    // Rounded down: 8000 Hz with 256-byte mono blocks gives 8000 * 256 / 500 = 4096 bytes per
    // second.
    format.avgBytesPerSec = samplesPerSec * format.blockAlign / samples;
    format.extra.resize(ExtraSize);
    WriteLe16(format.extra.data(), static_cast<std::uint16_t>(samples));
    // The pair count, then the pairs, laid out as HasStandardCoefficients reads them; the final
    // CanEncode check then tests the whole record.
    WriteLe16(format.extra.data() + 2, 7);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j)
            WriteLe16(format.extra.data() + 4 + 4 * i + 2 * j,
                      static_cast<std::uint16_t>(Coefficients[i][j]));
    if (!CanEncode(format))
        return std::nullopt;
    return format;
}

std::string MsAdpcmDriver::Text(const WaveFormat& format) const
{
    return SampledFormatText(format);
}

CodecSetup MsAdpcmDriver::Setup(const WaveFormat& format) const
{
    CodecSetup setup;
    setup.encoder = "adpcm_ms";
    setup.decoder = "adpcm_ms";
    setup.blockAlign = format.blockAlign;
    setup.samplesPerBlock = SamplesPerBlock(format.blockAlign, format.channels);
    setup.maxBlockBytes = format.blockAlign;
    setup.bitsPerCodedSample = 4;
    setup.encoderBlockSize = format.blockAlign;
    return setup;
}

}  // namespace platform::codecs::ffmpeg
