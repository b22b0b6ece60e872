#pragma once

#include "platform/audio/WaveService.h"
#include "platform/audio/pulse/PulseDeviceList.h"
#include "platform/pulse/Connection.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::audio {

class PulseInStream;
class PulseOutStream;

// The wave-device service on the sound server. Device numbers index the server's sources (input)
// and sinks (output) as they were when a count was last asked for; WaveMapper is the server's
// default source or sink, and a stream opened on it follows the default when it changes. With no
// server reachable the counts are 0 and every open fails with BadDeviceID, quickly.
// A mapped open (OpenMapped) of a format the server does not take converts through the codec
// service (MappedConversion), on any device.
class PulseWaveService : public WaveService {
public:
    // `server`: a libpulse server string; empty for the process-wide connection to the default.
    explicit PulseWaveService(std::string server = {});
    ~PulseWaveService() override;

protected:
    std::uint32_t DoDeviceCount(Direction direction) override;
    std::uint32_t DoDeviceCaps(Direction direction, std::uint32_t device,
                               WaveOutCaps& caps) override;
    std::uint32_t DoOpen(Direction direction, WaveHandle handle, std::uint32_t device,
                         const WaveFormatRecord& format, NotificationWindow& window,
                         std::uint32_t flags) override;
    std::uint32_t DoQueue(Direction direction, WaveHandle handle, WaveHeader& header) override;
    std::uint32_t DoStart(WaveHandle handle) override;
    std::uint32_t DoPause(WaveHandle handle, bool paused) override;
    std::uint32_t DoReset(Direction direction, WaveHandle handle) override;
    std::uint32_t DoClose(Direction direction, WaveHandle handle) override;
    std::uint64_t DoOverruns(WaveHandle handle) override;

private:
    // The server name of device `device`, "" for the default; false when there is no such device.
    bool DeviceName(Direction direction, std::uint32_t device, pulse::Connection& connection,
                    std::string& name);
    template <class Stream>
    using Streams = std::map<WaveHandle, std::unique_ptr<Stream>>;
    template <class Stream>
    std::uint32_t OpenStream(Streams<Stream>& streams,
                             const std::shared_ptr<pulse::Connection>& connection,
                             WaveHandle handle, NotificationWindow& window, std::string device,
                             const WaveFormatRecord& format, bool mapped);
    // Runs `action` on the open stream with the connection's lock held.
    template <class Stream, class Action>
    std::uint32_t WithStream(Streams<Stream>& streams, WaveHandle handle, Action action);
    template <class Action>
    std::uint32_t WithStream(Direction direction, WaveHandle handle, Action action);

    pulse::ServiceConnection connection_;
    std::mutex mutex_;  // guards the members below
    PulseDeviceList devices_;
    Streams<PulseInStream> inputs_;
    Streams<PulseOutStream> outputs_;
};

}  // namespace platform::audio
