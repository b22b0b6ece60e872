/*
 * Runs the wave service's devices under the test's control. Each call is logged and may return a
 * failure set by FailNext. Opened devices are kept by handle, each with its notification window
 * and a queue of headers. Nothing completes until the test calls CompleteInput, CompleteOutput or
 * LoseDevice, and all three act on the last device opened. Reports reach the component through the
 * window's Post.
 */
#include "tests/support/ScriptedWaveService.h"

#include "platform/system/ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

using namespace platform::audio;
namespace mmresult = platform::mmresult;

bool ScriptedWaveService::Call(const std::string& name, const std::string& details,
                               std::uint32_t& result)
{
    log.push_back(details.empty() ? name : name + " " + details);
    const auto failure = failures_.find(name);
    if (failure == failures_.end())
        return false;
    // Unlike the mixer service, a failure set here is used up by a single call.
    result = failure->second;
    failures_.erase(failure);
    return true;
}

std::uint32_t ScriptedWaveService::DoDeviceCount(Direction direction)
{
    return static_cast<std::uint32_t>(direction == Direction::In ? inputs.size() : outputs.size());
}

std::uint32_t ScriptedWaveService::DoDeviceCaps(Direction direction, std::uint32_t device,
                                                WaveOutCaps& caps)
{
    if (direction == Direction::In)
        static_cast<WaveInCaps&>(caps) = inputs.at(device);
    else
        caps = outputs.at(device);
    return mmresult::NoError;
}

std::uint32_t ScriptedWaveService::DoOpen(Direction direction, WaveHandle handle,
                                          std::uint32_t device, const WaveFormatRecord&,
                                          NotificationWindow& window, std::uint32_t flags)
{
    std::uint32_t result = mmresult::NoError;
    if (Call(direction == Direction::In ? "InOpen" : "OutOpen",
             std::to_string(device) + " " + std::to_string(flags), result))
        return result;
    // Opening again under the same handle keeps that handle's existing queue.
    devices_[handle].window = &window;
    lastHandle_ = handle;
    return mmresult::NoError;
}

std::uint32_t ScriptedWaveService::DoQueue(Direction direction, WaveHandle handle,
                                           WaveHeader& header)
{
    std::uint32_t result = mmresult::NoError;
    std::string details = std::to_string(header.bufferLength);
    // Only output logs the first byte, so a test can tell written blocks apart.
    if (direction == Direction::Out)
        details += " " + std::to_string(header.data[0]);
    if (Call(direction == Direction::In ? "InAddBuffer" : "OutWrite", details, result))
        return result;
    devices_[handle].queue.push_back(&header);
    return mmresult::NoError;
}

std::uint32_t ScriptedWaveService::DoStart(WaveHandle)
{
    std::uint32_t result = mmresult::NoError;
    // Returns the failure that was set, if there is one, and NoError otherwise; nothing else
    // happens.
    Call("InStart", {}, result);
    return result;
}

std::uint32_t ScriptedWaveService::DoPause(WaveHandle, bool paused)
{
    std::uint32_t result = mmresult::NoError;
    Call(paused ? "OutPause" : "OutRestart", {}, result);
    return result;
}

std::uint32_t ScriptedWaveService::DoReset(Direction direction, WaveHandle handle)
{
    std::uint32_t result = mmresult::NoError;
    if (Call(direction == Direction::In ? "InReset" : "OutReset", {}, result))
        return result;
    // Every header still queued is reported done, oldest first, before the queue is emptied; a
    // failed reset reports none.
    Device& device = devices_[handle];
    for (WaveHeader* header : device.queue)
        ReportDone(*device.window, handle, *header);
    device.queue.clear();
    return mmresult::NoError;
}

std::uint32_t ScriptedWaveService::DoClose(Direction direction, WaveHandle handle)
{
    std::uint32_t result = mmresult::NoError;
    if (Call(direction == Direction::In ? "InClose" : "OutClose", {}, result))
        return result;
    // Close refuses with WaveStillPlaying while headers are still queued, so the component must
    // reset or let every buffer complete first. The device entry stays, so Post still works
    // afterwards.
    return devices_[handle].queue.empty() ? mmresult::NoError : mmresult::WaveStillPlaying;
}

std::uint64_t ScriptedWaveService::DoOverruns(WaveHandle)
{
    return 0;
}

bool ScriptedWaveService::CompleteInput(const QByteArray& bytes)
{
    Device& device = devices_[lastHandle_];
    if (device.queue.empty())
        return false;
    WaveHeader& header = *device.queue.front();
    device.queue.pop_front();
    // Copies at most the buffer's length: 600 bytes sent to a 512-byte buffer record 512, and the
    // rest is dropped.
    header.bytesRecorded = std::min(header.bufferLength, static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(header.data, bytes.constData(), header.bytesRecorded);
    ReportDone(*device.window, lastHandle_, header);
    return true;
}

bool ScriptedWaveService::CompleteOutput()
{
    Device& device = devices_[lastHandle_];
    if (device.queue.empty())
        return false;
    WaveHeader& header = *device.queue.front();
    device.queue.pop_front();
    ReportDone(*device.window, lastHandle_, header);
    return true;
}

void ScriptedWaveService::LoseDevice()
{
    // The device-lost report carries no header.
    devices_[lastHandle_].window->Post({Notification::Kind::DeviceLost, lastHandle_, nullptr});
}

void ScriptedWaveService::Post(const Notification& notification)
{
    // at throws for a handle that was never opened. Entries stay after close, so late reports for
    // closed devices still reach their window.
    devices_.at(notification.device).window->Post(notification);
}

}  // namespace testsupport
