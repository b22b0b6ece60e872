#pragma once

#include "platform/capture/CaptureDevice.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// A capture device whose test decides which formats it accepts and when audio arrives.
class ScriptedCaptureDevice : public platform::capture::CaptureDevice {
public:
    using Acceptance = std::function<bool(const platform::capture::CaptureFormat&)>;

    explicit ScriptedCaptureDevice(Acceptance accepts = {}) : accepts_(std::move(accepts)) {}

    bool Accepts(const platform::capture::CaptureFormat& format) override
    {
        return !accepts_ || accepts_(format);
    }
    bool Start(const platform::capture::CaptureFormat& format,
               platform::capture::CaptureSink& sink) override
    {
        if (refuseStart)
            return false;
        started = format;
        sink_ = &sink;
        return true;
    }
    void Stop() override { sink_ = nullptr; }

    bool Running() const { return sink_ != nullptr; }
    // Delivers captured bytes as the device's thread would.
    void Feed(const QByteArray& bytes)
    {
        if (sink_)
            sink_->Captured(bytes.constData(), bytes.size());
    }
    void Fail()
    {
        if (sink_)
            sink_->DeviceFailed();
    }

    bool refuseStart = false;
    platform::capture::CaptureFormat started;

private:
    Acceptance accepts_;
    platform::capture::CaptureSink* sink_ = nullptr;
};

// Capture drivers whose devices a test scripts: the default input and a "Microphone", both
// accepting what `accepts` allows; the last device opened stays reachable for feeding.
class ScriptedCaptureSystem : public platform::capture::CaptureSystem {
public:
    const std::vector<platform::capture::CaptureDriver>& Drivers() override { return drivers_; }
    std::unique_ptr<platform::capture::CaptureDevice> Open(const QString& id) override
    {
        openedId = id;
        if (refuseOpen)
            return nullptr;
        auto device = std::make_unique<ScriptedCaptureDevice>(accepts);
        device->refuseStart = refuseStart;
        last = device.get();
        return device;
    }

    ScriptedCaptureDevice::Acceptance accepts;
    bool refuseOpen = false;
    bool refuseStart = false;
    QString openedId;
    ScriptedCaptureDevice* last = nullptr;

private:
    std::vector<platform::capture::CaptureDriver> drivers_{{"", "Default input", ""},
                                                           {"mic", "Microphone", "null"}};
};

}  // namespace testsupport
