#pragma once

#include "platform/mixer/MixerService.h"
#include "platform/mixer/pulse/PulseMixerState.h"

#include <memory>
#include <optional>

namespace platform::mixer {

// Reports the changes of one opened mixer to its notification window: on every event of the
// server's sinks, sources or defaults it reads the server's state again and reports what differs
// from the state it knew (PulseMixerLayout::ChangesBetween).
//
// Thread: created and destroyed with the connection's lock held, outside the loop thread; the
// server's events are handled on the loop thread. Nothing is posted once it is destroyed.
class PulseMixerWatch {
public:
    PulseMixerWatch(pulse::Connection& connection, MixerHandle handle, NotificationWindow& window);
    ~PulseMixerWatch();
    PulseMixerWatch(const PulseMixerWatch&) = delete;
    PulseMixerWatch& operator=(const PulseMixerWatch&) = delete;

    // The server took the subscription and answered the first reading, the one later states are
    // compared with.
    bool Watching() const { return subscription_ != 0 && known_.has_value(); }

private:
    // Starts a reading, or asks for another one after the running reading: an event that comes
    // while a reading runs may be newer than what that reading sees.
    void Refresh();
    void Compare(std::optional<PulseMixerState> state);

    pulse::Connection& connection_;
    MixerHandle handle_;
    NotificationWindow& window_;
    std::uint64_t subscription_ = 0;
    std::optional<PulseMixerState> known_;
    std::unique_ptr<PulseStateRead> read_;
    // The reading before read_: kept until the next one starts, since a reading that finishes
    // starts the next one from inside its own callback.
    std::unique_ptr<PulseStateRead> spent_;
    bool stale_ = false;
};

}  // namespace platform::mixer
