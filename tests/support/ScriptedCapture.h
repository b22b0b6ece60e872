#pragma once

#include "platform/capture/CaptureDevice.h"

#include <QByteArray>

#include <functional>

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

}  // namespace testsupport
