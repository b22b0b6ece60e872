#pragma once

#include <cstdint>

// Block sizes of the ADPCM formats in WAV files.
namespace platform::codecs::ffmpeg {

// The usual block: 256 bytes per channel up to 12 kHz, 512 up to 24 kHz, 1024 above.
inline std::uint16_t UsualAdpcmBlockAlign(std::uint16_t channels, std::uint32_t samplesPerSec)
{
    const int perChannel = samplesPerSec <= 12000 ? 256 : samplesPerSec <= 24000 ? 512 : 1024;
    return static_cast<std::uint16_t>(perChannel * channels);
}

// The block sizes FFmpeg's ADPCM encoders write: powers of two from 32 to 8192 bytes.
inline bool IsEncodableAdpcmBlock(std::uint16_t blockAlign)
{
    return blockAlign >= 32 && blockAlign <= 8192 && (blockAlign & (blockAlign - 1)) == 0;
}

}  // namespace platform::codecs::ffmpeg
