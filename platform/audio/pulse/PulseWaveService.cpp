/*
 * Keeps the per-handle input and output streams and a cached device list behind a mutex, and runs
 * each stream call under the connection's lock. A device count rereads the server's sources and
 * sinks and replaces the cache; later device numbers index that cache, and an unreachable server
 * leaves it empty. Opening turns the number into a server name, reading the lists if the number is
 * not in the cache, opens the stream under the connection lock, and only then stores it under its
 * handle. Later calls find the stream with the mutex held briefly, then take the connection lock
 * for the action. Close erases the entry only when the stream closed without error.
 */
#include "platform/audio/pulse/PulseWaveService.h"

#include "platform/audio/pulse/PulseInStream.h"
#include "platform/audio/pulse/PulseOutStream.h"
#include "platform/system/ResultCodes.h"

namespace platform::audio {

namespace mmresult = platform::mmresult;

PulseWaveService::PulseWaveService(std::string server) : connection_(std::move(server)) {}

PulseWaveService::~PulseWaveService() = default;

std::uint32_t PulseWaveService::DoDeviceCount(Direction direction)
{
    // The server is read outside mutex_, which is held only to swap in the result. A failed read
    // empties the cache, so the count becomes 0.
    std::optional<PulseDeviceList> devices;
    if (const std::shared_ptr<pulse::Connection> connection = connection_.Get())
        devices = PulseDeviceList::Read(*connection);
    const std::lock_guard lock(mutex_);
    devices_ = devices.value_or(PulseDeviceList{});
    return static_cast<std::uint32_t>(direction == Direction::In ? devices_.sources.size()
                                                                 : devices_.sinks.size());
}

std::uint32_t PulseWaveService::DoDeviceCaps(Direction direction, std::uint32_t device,
                                             WaveOutCaps& caps)
{
    const std::lock_guard lock(mutex_);
    const std::vector<PulseDevice>& list =
        direction == Direction::In ? devices_.sources : devices_.sinks;
    // A number taken before the last count may now name another device, or none.
    if (device >= list.size())
        return mmresult::BadDeviceID;
    FillCaps(list[device], devices_.serverVersion, caps, direction == Direction::Out);
    return mmresult::NoError;
}

bool PulseWaveService::DeviceName(Direction direction, std::uint32_t device,
                                  pulse::Connection& connection, std::string& name)
{
    // The wave mapper needs no list: the empty name means the server's default.
    if (device == WaveMapper) {
        name.clear();
        return true;
    }
    const auto find = [&] {
        const std::lock_guard lock(mutex_);
        const std::vector<PulseDevice>& list =
            direction == Direction::In ? devices_.sources : devices_.sinks;
        if (device >= list.size())
            return false;
        name = list[device].name;
        return true;
    };
    if (find())
        return true;
    // Opened before any count was asked for: read the lists now.
    if (std::optional<PulseDeviceList> devices = PulseDeviceList::Read(connection)) {
        const std::lock_guard lock(mutex_);
        devices_ = std::move(*devices);
    }
    return find();
}

std::uint32_t PulseWaveService::DoOpen(Direction direction, WaveHandle handle, std::uint32_t device,
                                       const WaveFormatRecord& format, NotificationWindow& window,
                                       std::uint32_t flags)
{
    // With no connection every open fails here with BadDeviceID.
    const std::shared_ptr<pulse::Connection> connection = connection_.Get();
    std::string name;
    if (!connection || !DeviceName(direction, device, *connection, name))
        return mmresult::BadDeviceID;
    const bool mapped = (flags & OpenMapped) != 0;
    return direction == Direction::In
               ? OpenStream(inputs_, connection, handle, window, std::move(name), format, mapped)
               : OpenStream(outputs_, connection, handle, window, std::move(name), format, mapped);
}

template <class Stream>
std::uint32_t PulseWaveService::OpenStream(Streams<Stream>& streams,
                                           const std::shared_ptr<pulse::Connection>& connection,
                                           WaveHandle handle, NotificationWindow& window,
                                           std::string device, const WaveFormatRecord& format,
                                           bool mapped)
{
    // The stream is opened before it enters the map, so a failed open leaves no entry behind and
    // the unique_ptr frees the stream on return.
    auto stream = std::make_unique<Stream>(connection, handle, window);
    {
        const pulse::Connection::Lock lock(*connection);
        const std::uint32_t result = stream->Open(std::move(device), format, mapped);
        if (result != mmresult::NoError)
            return result;
    }
    // mutex_ is taken only after the connection lock has been released, so this path never holds
    // both.
    const std::lock_guard lock(mutex_);
    streams[handle] = std::move(stream);
    return mmresult::NoError;
}

template <class Stream, class Action>
std::uint32_t PulseWaveService::WithStream(Streams<Stream>& streams, WaveHandle handle,
                                           Action action)
{
    Stream* stream;
    {
        const std::lock_guard lock(mutex_);
        // at throws std::out_of_range for a handle that is not open.
        stream = streams.at(handle).get();
    }
    // Only this device's own thread closes it, so the stream stays while the action runs.
    const pulse::Connection::Lock lock(stream->Connection());
    return action(*stream);
}

template <class Action>
std::uint32_t PulseWaveService::WithStream(Direction direction, WaveHandle handle, Action action)
{
    return direction == Direction::In ? WithStream(inputs_, handle, action)
                                      : WithStream(outputs_, handle, action);
}

std::uint32_t PulseWaveService::DoQueue(Direction direction, WaveHandle handle, WaveHeader& header)
{
    // Both stream types have Queue with the same signature, so one generic lambda serves both
    // maps.
    return WithStream(direction, handle, [&](auto& stream) {
        stream.Queue(header);
        return mmresult::NoError;
    });
}

std::uint32_t PulseWaveService::DoStart(WaveHandle handle)
{
    // Start is called only on input streams; DoPause below works only on output streams.
    return WithStream(inputs_, handle, [](PulseInStream& stream) { return stream.Start(); });
}

std::uint32_t PulseWaveService::DoPause(WaveHandle handle, bool paused)
{
    return WithStream(outputs_, handle, [&](PulseOutStream& stream) {
        stream.Pause(paused);
        return mmresult::NoError;
    });
}

std::uint32_t PulseWaveService::DoReset(Direction direction, WaveHandle handle)
{
    return WithStream(direction, handle, [](auto& stream) {
        stream.Reset();
        return mmresult::NoError;
    });
}

std::uint32_t PulseWaveService::DoClose(Direction direction, WaveHandle handle)
{
    // When Close fails, the entry stays and the handle can still be used.
    const std::uint32_t result =
        WithStream(direction, handle, [](auto& stream) { return stream.Close(); });
    if (result == mmresult::NoError) {
        // Erasing destroys the stream. Its destructor takes the connection lock and disconnects,
        // and that lock was released when WithStream returned.
        const std::lock_guard lock(mutex_);
        if (direction == Direction::In)
            inputs_.erase(handle);
        else
            outputs_.erase(handle);
    }
    return result;
}

std::uint64_t PulseWaveService::DoOverruns(WaveHandle handle)
{
    std::uint64_t overruns = 0;
    // The action always reports NoError, and the count leaves it through the captured variable.
    WithStream(inputs_, handle, [&](PulseInStream& stream) {
        overruns = stream.Overruns();
        return mmresult::NoError;
    });
    return overruns;
}

}  // namespace platform::audio
