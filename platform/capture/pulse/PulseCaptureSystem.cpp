#include "platform/capture/pulse/PulseCaptureSystem.h"

#include "platform/audio/pulse/PulseDeviceList.h"
#include "platform/capture/pulse/PulseCaptureDevice.h"
#include "platform/pulse/Connection.h"

#include <algorithm>

namespace platform::capture {

const std::vector<CaptureDriver>& PulseCaptureSystem::Drivers()
{
    if (!drivers_) {
        drivers_.emplace();
        drivers_->push_back({QString(), "Default input", QString()});
        if (const auto connection = pulse::Connection::Shared())
            if (const auto list = audio::PulseDeviceList::Read(*connection))
                for (const audio::PulseDevice& source : list->sources)
                    drivers_->push_back({QString::fromStdString(source.name),
                                         QString::fromStdString(source.description), "pulse"});
    }
    return *drivers_;
}

std::unique_ptr<CaptureDevice> PulseCaptureSystem::Open(const QString& id)
{
    auto connection = pulse::Connection::Shared();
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
