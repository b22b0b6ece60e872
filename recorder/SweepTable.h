#pragma once

#include <QString>

#include <cstdint>

// The time sweep under the oscilloscope: its slider value (10 .. 2045) chooses the window's
// BufferDivisor, and so the length of the capture buffers and playback chunks, and the text
// that names that length.
struct Sweep {
    std::int32_t divisor;  // a second of audio divided by it
    QString text;          // ".15s" .. "1.15s"
};

// 8 up to 1023, 6 from 1024, 4 from 1280, 2 from 1536, 1 from 1794.
Sweep SweepFor(std::int32_t sliderValue);
