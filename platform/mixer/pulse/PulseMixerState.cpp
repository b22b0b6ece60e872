/*
 * Reads the server's state in one pass: the constructor sends three requests at once (server
 * description, sink list, source list), and each answer counts once in Answered, whether it is a
 * list's end or a failure. After the third answer, the sink named as the server's default is
 * picked out of the collected sinks. The state goes to the done callback, or nothing if any answer
 * failed. ReadState wraps this for a thread outside the loop by blocking until the callback has
 * run.
 */
#include "platform/mixer/pulse/PulseMixerState.h"

#include <pulse/introspect.h>

#include <type_traits>

namespace platform::mixer {

namespace {

// Copies the fields that sink and source infos share; a null name becomes empty, and a missing
// description falls back to the name.
template <class Info>
PulseVolumeDevice Describe(const Info& info)
{
    PulseVolumeDevice device;
    device.index = info.index;
    device.name = info.name ? info.name : "";
    device.description = info.description ? info.description : device.name;
    device.volume = info.volume;
    device.muted = info.mute != 0;
    return device;
}

}  // namespace

template <class Info>
void PulseStateRead::Collect(pa_context*, const Info* info, int eol, void* userdata)
{
    auto* read = static_cast<PulseStateRead*>(userdata);
    // eol is positive at the list's end and negative when the request failed; either way the list
    // has answered once.
    if (eol) {
        read->Answered(eol > 0);
        return;
    }
    if constexpr (std::is_same_v<Info, pa_sink_info>) {
        read->sinks_.push_back(Describe(*info));
    } else if (info->monitor_of_sink == PA_INVALID_INDEX) {
        // A monitor records what a sink plays; it is no input of its own.
        read->state_.inputs.push_back(Describe(*info));
    }
}

PulseStateRead::PulseStateRead(pulse::Connection& connection, Done done) : done_(std::move(done))
{
    pa_context* context = connection.Context();
    operations_[0] = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* server, void* userdata) {
            auto* read = static_cast<PulseStateRead*>(userdata);
            if (server)
                read->state_.server = pulse::DescribeServer(*server);
            read->Answered(server != nullptr);
        },
        this);
    operations_[1] = pa_context_get_sink_info_list(context, Collect<pa_sink_info>, this);
    operations_[2] = pa_context_get_source_info_list(context, Collect<pa_source_info>, this);
}

// Cancelling keeps libpulse from calling back into a destroyed read; null entries, requests that
// were never sent, are skipped.
PulseStateRead::~PulseStateRead()
{
    for (pa_operation* operation : operations_)
        if (operation) {
            if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
                pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
}

void PulseStateRead::Answered(bool success)
{
    failed_ = failed_ || !success;
    // Only the third answer builds the result; earlier failures are remembered in failed_.
    if (++answers_ < 3)
        return;
    std::optional<PulseMixerState> state;
    if (!failed_) {
        // When no sink matches, an empty default name included, defaultSink stays empty.
        for (PulseVolumeDevice& sink : sinks_)
            if (sink.name == state_.server.defaultSinkName)
                state_.defaultSink = std::move(sink);
        state = std::move(state_);
    }
    done_(std::move(state));
}

std::optional<PulseMixerState> ReadState(pulse::Connection& connection)
{
    std::optional<PulseMixerState> state;
    bool finished = false;
    const PulseStateRead read(connection, [&](std::optional<PulseMixerState> result) {
        state = std::move(result);
        finished = true;
        connection.Signal();
    });
    // If a request could not be sent, the callback never runs, so the wait ends only by its
    // timeout or a lost connection, and nothing is returned.
    connection.WaitFor([&] { return finished; });
    return state;
}

}  // namespace platform::mixer
