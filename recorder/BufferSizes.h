#pragma once

#include <cstdint>

// The recorder's block sizes: one second of audio divided by the window's BufferDivisor
// (6 after start-up; 1, 2, 4 or 8 from the time sweep).

// The capture buffer for an input format of `avgBytesPerSec`, 4 bytes over the share of a
// second: a sixth of a second of 48 kHz 16-bit stereo gives 32004 bytes.
std::uint32_t CaptureBufferSize(std::uint32_t avgBytesPerSec, std::int32_t divisor);

// The next chunk read from a file whose second of audio takes `bytesPerSecond` (ReadBytesPerSecond
// of its format, never the file's own claim) with `remaining` bytes left: one chunk, or
// everything left when that is less than two chunks, so that no small tail is left over; 0 at
// the end.
std::int32_t PlaybackChunk(std::uint32_t bytesPerSecond, std::int32_t divisor,
                           std::int64_t remaining);
