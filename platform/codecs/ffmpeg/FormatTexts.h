#pragma once

#include "platform/codecs/WaveFormatRecord.h"

#include <cstdint>
#include <optional>
#include <string>

// The words of the codec service for tags and formats.
namespace platform::codecs::ffmpeg {

// "PCM", "IEEE Float", "A-Law", "u-Law", "IMA ADPCM", "Microsoft ADPCM", "GSM 6.10",
// "MPEG Layer-2", "MPEG Layer-3", "Extensible"; nothing for any other tag.
std::optional<std::string> TagName(std::uint16_t tag);

// "44.100 kHz"
std::string RateText(std::uint32_t samplesPerSec);
// "Mono", "Stereo", "6 Channels"
std::string ChannelsText(std::uint16_t channels);
// "48.000 kHz, 16 Bit, Stereo"
std::string SampledFormatText(const WaveFormat& format);
// "48.000 kHz, Mono": formats whose bit count says nothing
std::string RateAndChannelsText(const WaveFormat& format);
// "128 kBit/s, 44.100 kHz, Stereo"
std::string BitRateFormatText(const WaveFormat& format);

}  // namespace platform::codecs::ffmpeg
