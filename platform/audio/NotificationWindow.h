#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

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

// The receiver of a device's reports, living in the thread that created it. Reports posted from
// any thread are handled there one at a time by the event loop, in posting order, after the call
// that posted them has returned. Reports still queued when the window is destroyed are dropped.
// The handler may throw: the exception leaves through the event loop to the application's
// handler (QCoreApplication::notify).
class NotificationWindow : public QObject {
public:
    using Handler = std::function<void(const Notification&)>;

    explicit NotificationWindow(Handler handler) : handler_(std::move(handler)) {}

    // Any thread.
    void Post(const Notification& notification);

private:
    Handler handler_;
};

}  // namespace platform::audio
