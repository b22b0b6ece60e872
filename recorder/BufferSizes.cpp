/*
 * Derives block sizes from one second of audio divided by the window's divisor.
 */
#include "recorder/BufferSizes.h"

std::uint32_t CaptureBufferSize(std::uint32_t avgBytesPerSec, std::int32_t divisor)
{
    return static_cast<std::uint32_t>(std::int64_t(avgBytesPerSec) / divisor + 4);
}

std::int32_t PlaybackChunk(std::uint32_t bytesPerSecond, std::int32_t divisor,
                           std::int64_t remaining)
{
    std::int64_t chunk = static_cast<std::int32_t>(std::int64_t(bytesPerSecond) / divisor);
    if (2 * chunk > remaining)
        chunk = remaining;
    return static_cast<std::int32_t>(chunk);
}
