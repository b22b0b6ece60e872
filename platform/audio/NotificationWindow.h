#pragma once

#include "platform/system/NotificationWindow.h"

#include <cstdint>

namespace platform::audio {

struct WaveHeader;

// Identifies one opening of a device; never reused within a process, 0 is none.
using WaveHandle = std::uint64_t;
inline constexpr WaveHandle NoHandle = 0;

// What a device reports. `device` says which opening it comes from, so a report that arrives
// after its device was closed (and maybe another opened) can be told apart. `header` is set for
// Done only; it is the caller's own header, which the service no longer touches.
struct Notification {
    enum class Kind {
        Opened,
        Done,
        Closed,
        // The device went away while open (unplugged, its server stopped): nothing more will be
        // recorded or played; queued buffers stay queued until a reset.
        DeviceLost,
    };
    Kind kind;
    WaveHandle device;
    WaveHeader* header;
};

// The receiver of a device's reports (see platform::NotificationWindow).
using NotificationWindow = platform::NotificationWindow<Notification>;

}  // namespace platform::audio
