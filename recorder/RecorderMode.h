#pragma once

#include <cstdint>

// What the recorder window is doing.
enum TRecorderMode : std::uint8_t {
    rmStopped = 0,
    rmCapturing = 1,  // wave input open: recording, or monitoring the levels
    rmPlaying = 2,
    rmConverting = 3,  // kept after a conversion has ended, until something else starts
};
