#pragma once

#include <cstdint>

// Moving 16-bit samples between the interleaved layout of wave data and the planar layout that
// some FFmpeg codecs use, and 24-bit packed samples to and from 32-bit ones.
namespace platform::codecs::ffmpeg {

// frames * channels samples from `interleaved` into one plane per channel.
void Deinterleave16(const std::int16_t* interleaved, std::int16_t* const* planes, int channels,
                    int frames);
void Interleave16(const std::int16_t* const* planes, std::int16_t* interleaved, int channels,
                  int frames);

// Little-endian 24-bit samples to 32-bit ones (value in the top 24 bits) and back (the low 8
// bits are rounded away).
void Unpack24(const std::uint8_t* packed, std::int32_t* samples, int count);
void Pack24(const std::int32_t* samples, std::uint8_t* packed, int count);

}  // namespace platform::codecs::ffmpeg
