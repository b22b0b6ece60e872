#pragma once

#include "platform/audio/MappedConversion.h"
#include "platform/audio/WaveService.h"
#include "platform/pulse/Connection.h"

#include <pulse/stream.h>

#include <memory>
#include <string>

namespace platform::audio {

// What the input and output streams share: the libpulse stream with its sample spec, the device
// it was asked for, and the watch for the device going away.
//
// Thread: the owning service calls in from the device's user thread; libpulse calls back on the
// connection's loop thread. Both run with the connection's loop lock held, which guards every
// member of the stream classes.
class PulseStream {
public:
    PulseStream(std::shared_ptr<pulse::Connection> connection, WaveHandle handle,
                NotificationWindow& window);
    virtual ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    pulse::Connection& Connection() const { return *connection_; }

protected:
    // Lock held. Makes the libpulse stream for a PCM format the server takes (integer PCM of 8,
    // 16, 24 or 32 bits, 32-bit float) with the wave channel order. With `mapped`, another format
    // goes through the codec service: the stream carries the PCM the service suggests for it and
    // conversion_ converts in `direction`. WaveBadFormat when neither works.
    std::uint32_t Create(const WaveFormatRecord& format, bool mapped,
                         MappedConversion::Direction direction, const char* role);
    // Lock held. Waits until a connect call has made the stream ready.
    std::uint32_t WaitUntilReady();
    // The connect flags for a device: a chosen device stays where it is (and its loss is
    // reported); the default device follows the server's default.
    pa_stream_flags_t PlacementFlags() const;
    // The device name for connect calls; null for the default device.
    const char* DeviceName() const { return device_.empty() ? nullptr : device_.c_str(); }
    // Lock held. The stream is usable: created, and neither lost nor closed.
    bool Usable() const;
    // Lock held. Stops every callback and lets go of the stream.
    void Disconnect();

    void SetDevice(std::string device) { device_ = std::move(device); }
    // Result code for the context's last error.
    std::uint32_t LastError() const;

    std::shared_ptr<pulse::Connection> connection_;
    WaveHandle handle_;
    NotificationWindow& window_;
    pa_stream* stream_ = nullptr;
    pa_sample_spec spec_{};
    bool ready_ = false;                            // the stream has been connected
    bool lost_ = false;                             // and went away after that
    std::unique_ptr<MappedConversion> conversion_;  // for a format the server does not take

private:
    static void StateChanged(pa_stream* stream, void* userdata);

    std::string device_;
};

}  // namespace platform::audio
