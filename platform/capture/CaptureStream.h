#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/system/Exception.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::capture {

// A capture device could not be opened ("DirectSoundCapture cannot be initialized") or could not
// start capturing ("Sound Capture Buffer cannot be made").
class ESoundCaptureStreamError : public Exception {
public:
    using Exception::Exception;
};

// What a user is told when the capture device stops delivering for good.
inline constexpr char SCaptureDeviceLost[] =
    "The capture device is no longer available; capture has stopped.";

// Capture from one device into a ring buffer of one second, read by the user-interface thread.
//
// Formats are probed when the stream is made: rates 8000, 11025, 22050, 33075, 44100, 48000,
// 96000 Hz (outer), 8, 16, 24, 32 bits, 1 and 2 channels (inner); those the device accepts form
// Formats() in that order. While capturing with a data-ready handler set, a worker thread wakes
// every 20 ms, hands a call to the thread that made the stream and waits for it; the call runs the
// handler when bytes are available. So the handler and every read run on that thread, one at a
// time. The handler may stop the stream; an exception it raises ends the notifications (capture
// goes on) and travels on through the event loop to the application's error report.
class CaptureStream : private CaptureSink {
public:
    using DataReadyHandler = std::function<void(CaptureStream& sender)>;
    using DeviceLostHandler = std::function<void(CaptureStream& sender)>;

    // Raises ESoundCaptureStreamError when there is no device.
    explicit CaptureStream(std::unique_ptr<CaptureDevice> device);
    virtual ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    const std::vector<CaptureFormat>& Formats() const { return formats_; }
    int FormatIndex() const { return formatIndex_; }
    // Used by the next start.
    void SetFormatIndex(int index) { formatIndex_ = index; }

    // Stops first, then captures in the format at FormatIndex into a ring of
    // max(AvgBytesPerSec, 8000) bytes. Raises ListIndexError for an index outside Formats and
    // ESoundCaptureStreamError when the device cannot start (the stream is then stopped).
    virtual void Start();
    // Ends notifications, stops the device and releases the ring. No effect when stopped.
    virtual void Stop();
    bool Capturing() const { return capturing_; }
    // The running format.
    const CaptureFormat& Format() const { return running_; }

    // Bytes captured and not read yet (at most the ring's size).
    std::int64_t AvailableBytes() const;
    // Exactly `count` bytes of consecutive captured audio: starts capture if needed, waits in
    // steps of 50 ms while fewer are available, and fills with silence (128 for 8-bit audio, 0
    // otherwise) what a failed or silent device does not deliver within two seconds.
    virtual std::int64_t Read(void* buffer, std::int64_t count);
    // Bytes the device captured that were overwritten before they were read.
    std::int64_t OverrunBytes() const;

    void SetOnDataReady(DataReadyHandler handler) { onDataReady_ = std::move(handler); }
    // Called once, on the stream's thread and in place of the data-ready handler, when the device
    // stopped delivering for good (it went away, the server died); notifications end with it.
    void SetOnDeviceLost(DeviceLostHandler handler) { onDeviceLost_ = std::move(handler); }

private:
    struct Worker;

    void Captured(const void* data, std::int64_t size) override;
    void DeviceFailed() override;
    void StartNotifications();
    void StopNotifications();
    void JoinStoppedWorkers();
    void RunDataReady(const std::shared_ptr<Worker>& worker);

    std::unique_ptr<CaptureDevice> device_;
    std::vector<CaptureFormat> formats_;
    int formatIndex_ = 0;
    CaptureFormat running_;
    bool capturing_ = false;
    DataReadyHandler onDataReady_;
    DeviceLostHandler onDeviceLost_;

    mutable std::mutex ringLock_;
    std::vector<std::uint8_t> ring_;
    std::uint64_t written_ = 0;  // bytes the device delivered since the start
    std::uint64_t read_ = 0;     // bytes taken by reads (or skipped over when overwritten)
    std::int64_t overrun_ = 0;
    bool deviceFailed_ = false;

    // Lives on the thread that made the stream; calls queued to it die with it.
    std::unique_ptr<QObject> context_;
    std::shared_ptr<Worker> worker_;
    std::thread workerThread_;
    bool handlerRunning_ = false;
    // Workers stopped from inside their own handler call, which they wait for: joined once that
    // call has returned.
    std::vector<std::thread> stoppedWorkers_;
};

}  // namespace platform::capture
