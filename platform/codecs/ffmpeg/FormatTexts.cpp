/*
 * Builds the display strings for tags and format records. The three format texts are put together
 * from the same rate and channel pieces, and differ only in whether they add the bit count or a
 * bit rate.
 */
#include "platform/codecs/ffmpeg/FormatTexts.h"

#include <cstdio>

namespace platform::codecs::ffmpeg {

std::optional<std::string> TagName(std::uint16_t tag)
{
    switch (tag) {
    case tags::Pcm: return "PCM";
    case tags::IeeeFloat: return "IEEE Float";
    case tags::ALaw: return "A-Law";
    case tags::MuLaw: return "u-Law";
    case tags::ImaAdpcm: return "IMA ADPCM";
    case tags::MsAdpcm: return "Microsoft ADPCM";
    case tags::Gsm610: return "GSM 6.10";
    case tags::MpegLayer2: return "MPEG Layer-2";
    case tags::MpegLayer3: return "MPEG Layer-3";
    case tags::Extensible: return "Extensible";
    default: return std::nullopt;
    }
}

std::string RateText(std::uint32_t samplesPerSec)
{
    char text[32];
    // Thousands, then a zero-padded remainder: 11025 gives "11.025 kHz" and 8000 gives "8.000
    // kHz"; 32 bytes hold even the largest 32-bit rate.
    std::snprintf(text, sizeof text, "%u.%03u kHz", samplesPerSec / 1000, samplesPerSec % 1000);
    return text;
}

std::string ChannelsText(std::uint16_t channels)
{
    if (channels == 1)
        return "Mono";
    if (channels == 2)
        return "Stereo";
    // Any other count, 0 included, is written as a number.
    return std::to_string(channels) + " Channels";
}

std::string SampledFormatText(const WaveFormat& format)
{
    return RateText(format.samplesPerSec) + ", " + std::to_string(format.bitsPerSample) + " Bit, "
           + ChannelsText(format.channels);
}

std::string RateAndChannelsText(const WaveFormat& format)
{
    return RateText(format.samplesPerSec) + ", " + ChannelsText(format.channels);
}

std::string BitRateFormatText(const WaveFormat& format)
{
    // Rounded to whole kbit/s: records of variable-rate files carry an average.
    const std::uint64_t kbits = (std::uint64_t(format.avgBytesPerSec) * 8 + 500) / 1000;
    // The computation is widened to 64 bits so that multiplying by 8 cannot wrap; 16000 bytes/s
    // gives (128000 + 500) / 1000 = 128, and 16063 gives 129.
    return std::to_string(kbits) + " kBit/s, " + RateText(format.samplesPerSec) + ", "
           + ChannelsText(format.channels);
}

}  // namespace platform::codecs::ffmpeg
