/*
 * Presents the PCM converter to the codec service as both a converter and a codec. It lists its
 * fixed integer and float PCM formats itself. Every question about a concrete pair of records
 * (whether it converts, why not, and opening the stream) goes to PcmConverterStream, which also
 * decides what counts as a PCM record for texts and suggestions.
 */
#include "platform/codecs/ffmpeg/PcmConverterDriver.h"

#include "platform/codecs/ffmpeg/FormatTexts.h"
#include "platform/codecs/ffmpeg/PcmConverterStream.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace platform::codecs::ffmpeg {

namespace {

constexpr std::uint32_t Rates[] = {8000,  11025, 12000, 16000, 22050,
                                   24000, 32000, 44100, 48000, 96000};
constexpr std::uint16_t IntegerBits[] = {8, 16, 24, 32};

constexpr DriverTexts Texts = {
    "PCM Converter", "PCM Converter (FFmpeg libswresample with the SoX resampler)",
    "Copyright (c) the FFmpeg developers; SoX resampler (c) Rob Sykes",
    "Converts sample rate, sample size and channel count of PCM audio: integer PCM of 8, 16, 24 "
    "and 32 bits and IEEE float of 32 and 64 bits, 1 to 64 channels, mixed down where their "
    "speaker positions are known. Rates are changed by the SoX resampler at high quality. Reads "
    "WAVE_FORMAT_EXTENSIBLE records of PCM and float audio."};

// Tag 0xFFFE records (read as PCM) carry 22 extra bytes.
constexpr std::uint32_t ExtensibleRecordSize = 18 + 22;

}  // namespace

// The largest record it reads is an extensible one, so the record size is set to that record's 40
// bytes.
PcmConverterDriver::PcmConverterDriver()
    : Driver(tags::Pcm, Texts, support::Converter | support::Codec, ExtensibleRecordSize)
{
}

// The restriction is ignored: 10 rates times 4 integer sizes times 2 channel counts give 80 PCM
// formats, followed by 20 of 32-bit float, 100 in all.
std::vector<WaveFormat> PcmConverterDriver::Formats(FormatRestriction) const
{
    std::vector<WaveFormat> formats;
    for (const std::uint32_t rate : Rates)
        for (const std::uint16_t bits : IntegerBits)
            for (std::uint16_t channels = 1; channels <= 2; ++channels)
                formats.push_back(PcmWaveFormat(tags::Pcm, channels, rate, bits));
    for (const std::uint32_t rate : Rates)
        for (std::uint16_t channels = 1; channels <= 2; ++channels)
            formats.push_back(PcmWaveFormat(tags::IeeeFloat, channels, rate, 32));
    return formats;
}

std::optional<std::string> PcmConverterDriver::FormatText(const WaveFormat& format) const
{
    // Also PCM of more channels than it converts: the text says what the file holds.
    if (!PcmConverterStream::IsPcmRecord(format))
        return std::nullopt;
    return SampledFormatText(format);
}

bool PcmConverterDriver::Converts(const WaveFormat& source, const WaveFormat& destination) const
{
    return PcmConverterStream::Converts(source, destination);
}

std::optional<std::string> PcmConverterDriver::Refusal(const WaveFormat& source,
                                                       const WaveFormat& destination) const
{
    // Reasons come only from ChannelRefusal, which Suggest relies on to explain a refused PCM
    // source with too many channels.
    return PcmConverterStream::ChannelRefusal(source, destination);
}

std::unique_ptr<ConversionStream> PcmConverterDriver::Open(const WaveFormat& source,
                                                           const WaveFormat& destination) const
{
    return PcmConverterStream::Create(source, destination);
}

std::optional<WaveFormat> PcmConverterDriver::Suggest(const WaveFormat& source,
                                                      std::uint16_t tag) const
{
    // PCM of more channels than it converts keeps its form too; converting it is then refused
    // with the reason.
    if (!PcmConverterStream::IsPcmRecord(source))
        return std::nullopt;
    // Asking for the source's own tag returns the record unchanged, extensible records included.
    if (tag == source.tag)
        return source;
    // A change of tag keeps the rate and channels and picks 16-bit integer or 32-bit float: 44.1
    // kHz stereo float becomes 44.1 kHz stereo 16-bit PCM.
    if (tag == tags::Pcm)
        return PcmWaveFormat(tags::Pcm, source.channels, source.samplesPerSec, 16);
    if (tag == tags::IeeeFloat)
        return PcmWaveFormat(tags::IeeeFloat, source.channels, source.samplesPerSec, 32);
    return std::nullopt;
}

std::string PcmConverterDriver::Licensing() const
{
    // The text is FFmpeg's own license string for the linked libswresample.
    return std::string("FFmpeg libswresample: ") + swresample_license();
}

}  // namespace platform::codecs::ffmpeg
