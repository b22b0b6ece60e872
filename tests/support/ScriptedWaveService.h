#pragma once

#include "platform/audio/WaveService.h"

#include <QByteArray>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A wave service whose devices do nothing by themselves: the test decides when each buffer
// completes, which call fails, and reads every call the component made. Everything runs on the
// test's thread; reports still go through the event loop like the real service's.
// Put it in place with platform::audio::ScopedWaveService.
class ScriptedWaveService : public platform::audio::WaveService {
public:
    // The devices it lists.
    std::vector<platform::audio::WaveInCaps> inputs;
    std::vector<platform::audio::WaveOutCaps> outputs;

    // The calls made, in order: "InOpen <device> <flags>", "InAddBuffer <length>", "InStart",
    // "InReset", "InClose", "OutOpen <device> <flags>", "OutWrite <length> <first byte>",
    // "OutPause", "OutRestart", "OutReset", "OutClose".
    std::vector<std::string> log;

    // The next call with this name ("InOpen", "OutWrite", ...) answers `result` and does nothing.
    void FailNext(const std::string& call, std::uint32_t result) { failures_[call] = result; }

    // The handle of the last device opened, or NoHandle.
    platform::audio::WaveHandle LastHandle() const { return lastHandle_; }
    // Headers queued at a device, oldest first.
    const std::deque<platform::audio::WaveHeader*>& Queue(platform::audio::WaveHandle handle)
    {
        return devices_[handle].queue;
    }
    // Fills the oldest buffer queued at the input with `bytes` (at most its length) and reports
    // it done. False when none is queued.
    bool CompleteInput(const QByteArray& bytes);
    // Reports the oldest block queued at the output done. False when none is queued.
    bool CompleteOutput();
    // Reports that the last device opened went away.
    void LoseDevice();
    // Posts a report for any device this service ever opened, open or not (late reports).
    void Post(const platform::audio::Notification& notification);

protected:
    std::uint32_t DoDeviceCount(Direction direction) override;
    std::uint32_t DoDeviceCaps(Direction direction, std::uint32_t device,
                               platform::audio::WaveOutCaps& caps) override;
    std::uint32_t DoOpen(Direction direction, platform::audio::WaveHandle handle,
                         std::uint32_t device, const platform::audio::WaveFormatRecord& format,
                         platform::audio::NotificationWindow& window, std::uint32_t flags) override;
    std::uint32_t DoQueue(Direction direction, platform::audio::WaveHandle handle,
                          platform::audio::WaveHeader& header) override;
    std::uint32_t DoStart(platform::audio::WaveHandle handle) override;
    std::uint32_t DoPause(platform::audio::WaveHandle handle, bool paused) override;
    std::uint32_t DoReset(Direction direction, platform::audio::WaveHandle handle) override;
    std::uint32_t DoClose(Direction direction, platform::audio::WaveHandle handle) override;
    std::uint64_t DoOverruns(platform::audio::WaveHandle handle) override;

private:
    struct Device {
        platform::audio::NotificationWindow* window = nullptr;
        std::deque<platform::audio::WaveHeader*> queue;
    };
    // Logs the call; true when it is to fail with *result.
    bool Call(const std::string& name, const std::string& details, std::uint32_t& result);

    std::map<std::string, std::uint32_t> failures_;
    std::map<platform::audio::WaveHandle, Device> devices_;
    platform::audio::WaveHandle lastHandle_ = platform::audio::NoHandle;
};

}  // namespace testsupport
