#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/pulse/Connection.h"

#include <pulse/stream.h>

#include <memory>
#include <string>

namespace platform::capture {

// A record stream on one source of the sound server (or its default input). Audio reaches the
// sink on the connection's loop thread in transfers of about 20 ms. A source that goes away, or a
// server that dies, is reported once to the sink.
// Thread: Start and Stop from the stream's own thread; everything else runs with the loop lock.
class PulseCaptureDevice : public CaptureDevice {
public:
    // `source` empty: the server's default input, followed when it changes.
    PulseCaptureDevice(std::shared_ptr<pulse::Connection> connection, std::string source);
    ~PulseCaptureDevice() override;

    // Integer PCM of 8, 16, 24 or 32 bits, mono or stereo, at any rate the server takes.
    bool Accepts(const CaptureFormat& format) override;
    bool Start(const CaptureFormat& format, CaptureSink& sink) override;
    void Stop() override;

private:
    static void Readable(pa_stream* stream, std::size_t bytes, void* userdata);
    static void StateChanged(pa_stream* stream, void* userdata);
    // Lock held.
    void Disconnect();

    std::shared_ptr<pulse::Connection> connection_;
    std::string source_;
    pa_stream* stream_ = nullptr;
    CaptureSink* sink_ = nullptr;
    bool ready_ = false;
    bool failed_ = false;
};

}  // namespace platform::capture
