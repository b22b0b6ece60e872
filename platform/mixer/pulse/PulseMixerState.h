#pragma once

#include "platform/pulse/Connection.h"

#include <pulse/volume.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::mixer {

// A sink or a source with its volume, as the server described it.
struct PulseVolumeDevice {
    std::uint32_t index = 0;  // the server's index, unique while the device exists
    std::string name;         // the server's name, used to address it
    std::string description;
    pa_cvolume volume{};
    bool muted = false;
};

// What the mixer shows of the server at one moment.
struct PulseMixerState {
    pulse::ServerInfo server;
    std::optional<PulseVolumeDevice> defaultSink;  // none when the server has no sink
    std::vector<PulseVolumeDevice> inputs;  // the sources that are not monitors, server order
};

// One reading of the state: the server's description, its sinks and its sources, asked for at
// once. Thread: created and destroyed with the connection's lock held.
class PulseStateRead {
public:
    // Runs on the loop thread with the lock held, once all three answers are in; nothing when
    // one of them failed. It must not destroy the read. When a request cannot even be sent (the
    // connection is going down) it is never called.
    using Done = std::function<void(std::optional<PulseMixerState>)>;

    PulseStateRead(pulse::Connection& connection, Done done);
    // Requests still running are cancelled: `done` is not called after this.
    ~PulseStateRead();
    PulseStateRead(const PulseStateRead&) = delete;
    PulseStateRead& operator=(const PulseStateRead&) = delete;

    bool Finished() const { return answers_ == 3; }

private:
    template <class Info>
    static void Collect(pa_context*, const Info* info, int eol, void* userdata);
    void Answered(bool success);

    Done done_;
    pa_operation* operations_[3] = {};
    int answers_ = 0;
    bool failed_ = false;
    PulseMixerState state_;
    std::vector<PulseVolumeDevice> sinks_;
};

// With the lock held, outside the loop thread: one reading; nothing when the server did not answer
// in time.
std::optional<PulseMixerState> ReadState(pulse::Connection& connection);

}  // namespace platform::mixer
