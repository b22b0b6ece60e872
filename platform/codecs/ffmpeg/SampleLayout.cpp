/*
 * Converts between interleaved and planar 16-bit samples and between packed little-endian 24-bit
 * samples and 32-bit ones. Each function walks plain arrays that the caller sizes, and none keeps
 * any state.
 */
#include "platform/codecs/ffmpeg/SampleLayout.h"

#include <algorithm>
#include <cstdint>

namespace platform::codecs::ffmpeg {

void Deinterleave16(const std::int16_t* interleaved, std::int16_t* const* planes, int channels,
                    int frames)
{
    // The loop runs one channel at a time, stepping through the interleaved data by `channels`:
    // with 2 channels and 3 frames, plane 0 receives elements 0, 2 and 4, and plane 1 receives 1,
    // 3 and 5.
    for (int c = 0; c < channels; ++c) {
        std::int16_t* const plane = planes[c];
        const std::int16_t* in = interleaved + c;
        for (int i = 0; i < frames; ++i, in += channels)
            plane[i] = *in;
    }
}

void Interleave16(const std::int16_t* const* planes, std::int16_t* interleaved, int channels,
                  int frames)
{
    for (int c = 0; c < channels; ++c) {
        const std::int16_t* const plane = planes[c];
        std::int16_t* out = interleaved + c;
        for (int i = 0; i < frames; ++i, out += channels)
            *out = plane[i];
    }
}

void Unpack24(const std::uint8_t* packed, std::int32_t* samples, int count)
{
    // The most significant byte lands in bits 24 to 31, so the sign of the 24-bit sample becomes
    // the sign of the int32. The bytes 0x01, 0x02, 0x03 give 0x03020100.
    for (int i = 0; i < count; ++i, packed += 3)
        samples[i] =
            static_cast<std::int32_t>(std::uint32_t(packed[0]) << 8 | std::uint32_t(packed[1]) << 16
                                      | std::uint32_t(packed[2]) << 24);
}

void Pack24(const std::int32_t* samples, std::uint8_t* packed, int count)
{
    for (int i = 0; i < count; ++i, packed += 3) {
        // Rounded to the nearest 24-bit value, the top one kept where rounding would overflow.
        const std::int64_t rounded =
            std::min<std::int64_t>(std::int64_t(samples[i]) + 128, INT32_MAX);
        // Adding 128 rounds to the nearest 24-bit value. -1 becomes 127, which keeps 0 in its top
        // 24 bits. 0x7FFFFF80 would become 0x80000000, so it is held at 0x7FFFFFFF, which packs to
        // 0xFF, 0xFF, 0x7F.
        const auto value = static_cast<std::uint32_t>(rounded);
        packed[0] = static_cast<std::uint8_t>(value >> 8);
        packed[1] = static_cast<std::uint8_t>(value >> 16);
        packed[2] = static_cast<std::uint8_t>(value >> 24);
    }
}

}  // namespace platform::codecs::ffmpeg
