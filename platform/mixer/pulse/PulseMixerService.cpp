/*
 * Runs the mixer service calls against the sound server. The service holds one ServiceConnection,
 * and each open handle gets an OpenMixer with its own connection pointer and, when given a
 * notification window, a PulseMixerWatch. Every query goes through WithLayout, which takes the
 * connection's lock, reads a fresh state, builds a PulseMixerLayout over it and runs the answer. A
 * write asks the layout for a plan and applies its changes one by one through Apply. mutex_ guards
 * only the handle map, and watches are always destroyed while their connection's lock is held.
 */
#include "platform/mixer/pulse/PulseMixerService.h"

#include "platform/mixer/pulse/PulseMixerWatch.h"
#include "platform/system/ResultCodes.h"

#include <pulse/introspect.h>

namespace platform::mixer {

namespace mmresult = platform::mmresult;

PulseMixerService::PulseMixerService(std::string server) : connection_(std::move(server)) {}

// Only watches need the connection's lock to be destroyed. The remaining entries are simply
// released with the map.
PulseMixerService::~PulseMixerService()
{
    for (auto& [handle, mixer] : open_)
        if (mixer.watch) {
            const pulse::Connection::Lock lock(*mixer.connection);
            mixer.watch.reset();
        }
}

std::uint32_t PulseMixerService::DoMixerCount()
{
    // Reports the one mixer only while a connection can be obtained.
    return connection_.Get() ? 1 : 0;
}

std::uint32_t PulseMixerService::WithLayout(
    MixerHandle handle,
    const std::function<std::uint32_t(const PulseMixerLayout&, pulse::Connection&)>& answer)
{
    // The connection is copied out under mutex_, which is released before the connection's lock is
    // taken. A concurrent DoClose then cannot free the connection mid-call.
    std::shared_ptr<pulse::Connection> connection;
    if (handle == NoHandle) {
        connection = connection_.Get();
    } else {
        const std::lock_guard lock(mutex_);
        connection = open_.at(handle).connection;
    }
    if (!connection)
        return mmresult::Error;
    const pulse::Connection::Lock lock(*connection);
    // The state is local, so the layout handed to `answer` is valid only during this call.
    const std::optional<PulseMixerState> state = ReadState(*connection);
    if (!state)
        return mmresult::Error;
    return answer(PulseMixerLayout(*state), *connection);
}

std::uint32_t PulseMixerService::DoGetDevCaps(std::uint32_t, MixerCaps& caps)
{
    // The mixer index is ignored, because there is at most one mixer.
    return WithLayout(NoHandle, [&](const PulseMixerLayout& layout, pulse::Connection&) {
        layout.Caps(caps);
        return mmresult::NoError;
    });
}

std::uint32_t PulseMixerService::DoOpen(MixerHandle handle, std::uint32_t,
                                        NotificationWindow* window)
{
    OpenMixer mixer{connection_.Get(), nullptr};
    if (!mixer.connection)
        return mmresult::BadDeviceID;
    // The watch is created under the connection's lock. A watch that fails to start is discarded,
    // and the handle is never recorded.
    if (window) {
        const pulse::Connection::Lock lock(*mixer.connection);
        mixer.watch = std::make_unique<PulseMixerWatch>(*mixer.connection, handle, *window);
        if (!mixer.watch->Watching()) {
            mixer.watch.reset();
            return mmresult::Error;
        }
    }
    const std::lock_guard lock(mutex_);
    open_[handle] = std::move(mixer);
    return mmresult::NoError;
}

void PulseMixerService::DoClose(MixerHandle handle)
{
    // The entry is moved out under mutex_, and its watch is destroyed afterwards under the
    // connection's lock alone. This way mutex_ is never held while waiting for that lock.
    OpenMixer mixer;
    {
        const std::lock_guard lock(mutex_);
        const auto it = open_.find(handle);
        mixer = std::move(it->second);
        open_.erase(it);
    }
    if (mixer.watch) {
        const pulse::Connection::Lock lock(*mixer.connection);
        mixer.watch.reset();
    }
}

std::uint32_t PulseMixerService::DoGetDestinationLine(MixerHandle handle, std::uint32_t destination,
                                                      MixerLine& line)
{
    return WithLayout(handle, [&](const PulseMixerLayout& layout, pulse::Connection&) {
        return layout.DestinationLine(destination, line);
    });
}

std::uint32_t PulseMixerService::DoGetSourceLine(MixerHandle handle, std::uint32_t destination,
                                                 std::uint32_t source, MixerLine& line)
{
    return WithLayout(handle, [&](const PulseMixerLayout& layout, pulse::Connection&) {
        return layout.SourceLine(destination, source, line);
    });
}

std::uint32_t PulseMixerService::DoGetLineControls(MixerHandle handle, std::uint32_t lineId,
                                                   std::span<MixerControl> controls)
{
    return WithLayout(handle, [&](const PulseMixerLayout& layout, pulse::Connection&) {
        return layout.LineControls(lineId, controls);
    });
}

std::uint32_t PulseMixerService::DoGetControlValues(MixerHandle handle,
                                                    const ControlDetails& details,
                                                    std::span<std::int32_t> values)
{
    return WithLayout(handle, [&](const PulseMixerLayout& layout, pulse::Connection&) {
        return layout.Values(details, values);
    });
}

std::uint32_t PulseMixerService::DoGetControlListTexts(MixerHandle handle,
                                                       const ControlDetails& details,
                                                       std::span<ListText> texts)
{
    return WithLayout(handle, [&](const PulseMixerLayout& layout, pulse::Connection&) {
        return layout.ListTexts(details, texts);
    });
}

std::uint32_t PulseMixerService::DoSetControlValues(MixerHandle handle,
                                                    const ControlDetails& details,
                                                    std::span<const std::int32_t> values)
{
    return WithLayout(handle, [&](const PulseMixerLayout& layout, pulse::Connection& connection) {
        std::vector<ServerChange> changes;
        if (const std::uint32_t result = layout.PlanWrite(details, values, changes))
            return result;
        // Changes are applied in the planned order, stopping at the first failure. Changes made
        // before the failure stay on the server.
        for (const ServerChange& change : changes)
            if (!Apply(connection, change))
                return mmresult::Error;
        return mmresult::NoError;
    });
}

bool PulseMixerService::Apply(pulse::Connection& connection, const ServerChange& change)
{
    // Starts false, so a callback that never runs counts as failure. The callback writes into this
    // local, so Complete has to finish waiting before the function returns.
    bool succeeded = false;
    const pa_context_success_cb_t done = [](pa_context*, int success, void* userdata) {
        *static_cast<bool*>(userdata) = success != 0;
    };
    pa_context* context = connection.Context();
    const char* device = change.device.c_str();
    pa_operation* operation = nullptr;
    switch (change.kind) {
    case ServerChange::Kind::SinkVolume:
        operation =
            pa_context_set_sink_volume_by_name(context, device, &change.volume, done, &succeeded);
        break;
    case ServerChange::Kind::SinkMute:
        operation =
            pa_context_set_sink_mute_by_name(context, device, change.mute, done, &succeeded);
        break;
    case ServerChange::Kind::SourceVolume:
        operation =
            pa_context_set_source_volume_by_name(context, device, &change.volume, done, &succeeded);
        break;
    case ServerChange::Kind::SourceMute:
        operation =
            pa_context_set_source_mute_by_name(context, device, change.mute, done, &succeeded);
        break;
    case ServerChange::Kind::DefaultSource:
        operation = pa_context_set_default_source(context, device, done, &succeeded);
        break;
    }
    // Success requires both that the operation completed and that the server reported success in
    // the callback.
    return connection.Complete(operation) && succeeded;
}

}  // namespace platform::mixer
