#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::capture {

// A PCM capture format.
struct CaptureFormat {
    std::int32_t SamplesPerSec = 0;
    std::int32_t BitsPerSample = 0;
    std::int32_t Channels = 0;

    std::int32_t BlockAlign() const { return Channels * BitsPerSample / 8; }
    std::int32_t AvgBytesPerSec() const { return SamplesPerSec * BlockAlign(); }
    bool operator==(const CaptureFormat&) const = default;
};

// Receives what a device captures. Called on the device's own thread, never after Stop returned.
class CaptureSink {
public:
    virtual void Captured(const void* data, std::int64_t size) = 0;
    // The device stopped delivering for good (it went away, the server died).
    virtual void DeviceFailed() = 0;

protected:
    ~CaptureSink() = default;
};

// One opened capture device.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    // Whether the device can capture in that format.
    virtual bool Accepts(const CaptureFormat& format) = 0;
    // Starts delivering audio of that format to the sink; false when the device cannot.
    virtual bool Start(const CaptureFormat& format, CaptureSink& sink) = 0;
    // After it returns the sink is not called any more. No effect when not started.
    virtual void Stop() = 0;
};

// A capture driver: the default input has no identifier and is listed first.
struct CaptureDriver {
    QString Id;
    QString Description;
    QString Module;
};

// Where capture devices come from: the sound server, or a test's script.
class CaptureSystem {
public:
    virtual ~CaptureSystem() = default;
    // The drivers in enumeration order, the default input first. Built once.
    virtual const std::vector<CaptureDriver>& Drivers() = 0;
    // Opens the device of a driver identifier (empty: the default input); none when it cannot.
    virtual std::unique_ptr<CaptureDevice> Open(const QString& id) = 0;
};

}  // namespace platform::capture
