#pragma once

#include "deaudio/TdeAudioIn.h"

#include <cstdint>

// A capture of the default input that feeds one of the overlay displays (the scope's or the
// waterfall's): 48 kHz 16-bit stereo in buffers of a given size. It runs from its enabling until
// something disables it, independently of the window's own capture and playback; observers
// attach to it as to any wave input.
//
// Thread: the user-interface thread, like the wave input it is.
class OverlayCapture : public TdeAudioIn {
public:
    OverlayCapture(QObject* owner, std::uint32_t bufferSize);

    // Whether it captures. Enabling opens the default input and raises as TdeAudioIn::Open does
    // (it stays disabled then); disabling closes it. A device that goes away disables it.
    bool Enabled() const { return Active(); }
    void SetEnabled(bool value) { SetActive(value); }
};
