#include "platform/codecs/ffmpeg/CodecDrivers.h"
#include "platform/codecs/ffmpeg/FormatTexts.h"

namespace platform::codecs::ffmpeg {

namespace {

constexpr DriverTexts ImaTexts = {
    "IMA ADPCM", "IMA ADPCM (FFmpeg)", "Copyright (c) the FFmpeg developers",
    "Converts between 16-bit PCM and 4-bit IMA ADPCM in the block layout of WAV files, mono or "
    "stereo, 8 kHz to 48 kHz."};
constexpr DriverTexts MsTexts = {
    "Microsoft ADPCM", "Microsoft ADPCM (FFmpeg)", "Copyright (c) the FFmpeg developers",
    "Converts between 16-bit PCM and 4-bit Microsoft ADPCM with its standard table of predictor "
    "coefficients, mono or stereo, 8 kHz to 48 kHz."};

// The seven standard predictor coefficient pairs, which FFmpeg's codec always uses.
constexpr std::int16_t Coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                             {240, 0}, {460, -208}, {392, -232}};
// Samples per block, the number of pairs, then the pairs.
constexpr std::size_t MsExtraSize = 4 + sizeof Coefficients;

// The usual block: 256 bytes per channel up to 12 kHz, 512 up to 24 kHz, 1024 above.
std::uint16_t UsualBlockAlign(std::uint16_t channels, std::uint32_t samplesPerSec)
{
    const int perChannel = samplesPerSec <= 12000 ? 256 : samplesPerSec <= 24000 ? 512 : 1024;
    return static_cast<std::uint16_t>(perChannel * channels);
}

// The block sizes FFmpeg's ADPCM encoders write: powers of two from 32 to 8192 bytes.
bool IsEncodableBlock(std::uint16_t blockAlign)
{
    return blockAlign >= 32 && blockAlign <= 8192 && (blockAlign & (blockAlign - 1)) == 0;
}

}  // namespace

AdpcmDriver::AdpcmDriver(std::uint16_t tag, const char* codec, int headerBytesPerChannel,
                         DriverTexts texts, std::size_t extraSize)
    : CodecDriver(tag, texts, support::Codec,
                  static_cast<std::uint32_t>(WaveFormat::HeaderSize + extraSize)),
      tag_(tag),
      codec_(codec),
      headerBytesPerChannel_(headerBytesPerChannel),
      extraSize_(extraSize)
{
}

int AdpcmDriver::SamplesPerBlock(std::uint16_t blockAlign, std::uint16_t channels) const
{
    // Two samples per byte after the header, which holds one sample (IMA) or two (Microsoft).
    const int samplesInHeader = headerBytesPerChannel_ == 4 ? 1 : 2;
    return (blockAlign / channels - headerBytesPerChannel_) * 2 + samplesInHeader;
}

bool AdpcmDriver::CanDecode(const WaveFormat& format) const
{
    return format.tag == tag_ && format.bitsPerSample == 4 && format.channels >= 1
           && format.channels <= 2 && format.samplesPerSec >= MinCodecRate
           && format.samplesPerSec <= MaxCodecRate
           && format.blockAlign > headerBytesPerChannel_ * format.channels && DecodesLayout(format);
}

bool AdpcmDriver::CanEncode(const WaveFormat& format) const
{
    // The samples per block, when given, must be those the encoder writes. They are worked out
    // only for a record CanDecode accepts, which has at least one channel and a whole header.
    if (!CanDecode(format) || !IsEncodableBlock(format.blockAlign))
        return false;
    return format.extra.size() < 2
           || ReadLe16(format.extra.data()) == SamplesPerBlock(format.blockAlign, format.channels);
}

std::vector<WaveFormat> AdpcmDriver::OfferedFormats() const
{
    std::vector<WaveFormat> formats;
    for (const std::uint32_t rate : CodecRates)
        for (std::uint16_t channels = 1; channels <= 2; ++channels)
            formats.push_back(*FormatFor(tag_, channels, rate));
    return formats;
}

std::optional<WaveFormat> AdpcmDriver::FormatFor(std::uint16_t tag, std::uint16_t channels,
                                                 std::uint32_t samplesPerSec) const
{
    // The block layout below divides by the channels.
    if (channels < 1 || channels > 2)
        return std::nullopt;
    WaveFormat format;
    format.tag = tag;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.blockAlign = UsualBlockAlign(channels, samplesPerSec);
    format.bitsPerSample = 4;
    const int samples = SamplesPerBlock(format.blockAlign, channels);
    format.avgBytesPerSec = samplesPerSec * format.blockAlign / samples;
    format.extra.resize(2);
    WriteLe16(format.extra.data(), static_cast<std::uint16_t>(samples));
    WriteExtra(format.extra);
    if (format.extra.size() != extraSize_ || !CanEncode(format))
        return std::nullopt;
    return format;
}

std::string AdpcmDriver::Text(const WaveFormat& format) const
{
    return SampledFormatText(format);
}

CodecSetup AdpcmDriver::Setup(const WaveFormat& format) const
{
    CodecSetup setup;
    setup.encoder = codec_;
    setup.decoder = codec_;
    setup.blockAlign = format.blockAlign;
    setup.samplesPerBlock = SamplesPerBlock(format.blockAlign, format.channels);
    setup.maxBlockBytes = format.blockAlign;
    setup.bitsPerCodedSample = 4;
    setup.encoderBlockSize = format.blockAlign;
    return setup;
}

ImaAdpcmDriver::ImaAdpcmDriver() : AdpcmDriver(tags::ImaAdpcm, "adpcm_ima_wav", 4, ImaTexts, 2) {}

bool ImaAdpcmDriver::DecodesLayout(const WaveFormat& format) const
{
    return format.blockAlign % (4 * format.channels) == 0;
}

MsAdpcmDriver::MsAdpcmDriver() : AdpcmDriver(tags::MsAdpcm, "adpcm_ms", 7, MsTexts, MsExtraSize) {}

bool MsAdpcmDriver::DecodesLayout(const WaveFormat& format) const
{
    // FFmpeg decodes with the standard table, so a record with another one is refused.
    if (format.blockAlign % format.channels != 0 || format.extra.size() < MsExtraSize
        || ReadLe16(format.extra.data() + 2) < 7)
        return false;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j)
            if (static_cast<std::int16_t>(ReadLe16(format.extra.data() + 4 + 4 * i + 2 * j))
                != Coefficients[i][j])
                return false;
    return true;
}

void MsAdpcmDriver::WriteExtra(std::vector<std::uint8_t>& extra) const
{
    extra.resize(MsExtraSize);
    WriteLe16(extra.data() + 2, 7);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j)
            WriteLe16(extra.data() + 4 + 4 * i + 2 * j,
                      static_cast<std::uint16_t>(Coefficients[i][j]));
}

}  // namespace platform::codecs::ffmpeg
