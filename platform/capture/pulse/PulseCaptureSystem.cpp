/*
 * Lists and opens sound-server sources as capture devices. Connect uses the process-wide
 * connection when no server string is given; otherwise it keeps its own connection and reconnects
 * once that one is dead. The driver list is read once and cached. Open refuses a named source that
 * the server no longer lists.
 */
#include "platform/capture/pulse/PulseCaptureSystem.h"

#include "platform/audio/pulse/PulseDeviceList.h"
#include "platform/capture/pulse/PulseCaptureDevice.h"
#include "platform/pulse/Connection.h"

#include <algorithm>

namespace platform::capture {

std::shared_ptr<pulse::Connection> PulseCaptureSystem::Connect()
{
    if (server_.empty())
        return pulse::Connection::Shared();
    // A dead private connection is replaced on the next use.
    if (!own_ || !own_->Alive())
        own_ = pulse::Connection::Connect(server_);
    return own_;
}

const std::vector<CaptureDriver>& PulseCaptureSystem::Drivers()
{
    if (!drivers_) {
        drivers_.emplace();
        // An empty identifier opens the server's default input, which follows changes of that
        // default.
        drivers_->push_back({QString(), "Default input", QString()});
        if (const auto connection = Connect())
            if (const auto list = audio::PulseDeviceList::Read(*connection))
                for (const audio::PulseDevice& source : list->sources)
                    drivers_->push_back({QString::fromStdString(source.name),
                                         QString::fromStdString(source.description), "pulse"});
    }
    return *drivers_;
}

std::unique_ptr<CaptureDevice> PulseCaptureSystem::Open(const QString& id)
{
    auto connection = Connect();
    if (!connection)
        return nullptr;
    if (!id.isEmpty()) {
        // The source must still be there: a device that went away cannot be opened.
        const auto list = audio::PulseDeviceList::Read(*connection);
        const std::string name = id.toStdString();
        if (!list
            || std::none_of(list->sources.begin(), list->sources.end(),
                            [&](const audio::PulseDevice& d) { return d.name == name; }))
            return nullptr;
    }
    return std::make_unique<PulseCaptureDevice>(std::move(connection), id.toStdString());
}

}  // namespace platform::capture
