/*
 * Checks every call against the service's own bookkeeping before handing it to the backend.
 * MixerCount caches the count that GetDevCaps and Open check against. Open takes a fresh handle
 * from lastHandle_ and records it in open_ only once DoOpen succeeds. The other calls test that
 * handle through IsOpen. mutex_ guards only this bookkeeping; the Do* calls run outside it.
 */
#include "platform/mixer/MixerService.h"

#include "platform/mixer/pulse/PulseMixerService.h"
#include "platform/system/ResultCodes.h"

namespace platform::mixer {

namespace mmresult = platform::mmresult;

std::uint32_t MixerService::MixerCount()
{
    // The backend is asked without holding the lock, so a slow count does not block handle checks
    // on other threads.
    const std::uint32_t count = DoMixerCount();
    const std::lock_guard lock(mutex_);
    count_ = count;
    return count;
}

std::uint32_t MixerService::GetDevCaps(std::uint32_t mixer, MixerCaps& caps)
{
    // `caps` is cleared even when the number is refused.
    caps = MixerCaps{};
    {
        const std::lock_guard lock(mutex_);
        // count_ starts at 0, so every mixer number is refused until MixerCount has run.
        if (mixer >= count_)
            return mmresult::BadDeviceID;
    }
    return DoGetDevCaps(mixer, caps);
}

std::uint32_t MixerService::Open(MixerHandle& handle, std::uint32_t mixer,
                                 NotificationWindow* window)
{
    handle = NoHandle;
    MixerHandle opened;
    {
        const std::lock_guard lock(mutex_);
        if (mixer >= count_)
            return mmresult::BadDeviceID;
        // Handles start at 1, because lastHandle_ begins at NoHandle. A failed open still uses up
        // its number, so no handle is ever handed out twice.
        opened = ++lastHandle_;
    }
    const std::uint32_t result = DoOpen(opened, mixer, window);
    if (result != mmresult::NoError)
        return result;
    {
        const std::lock_guard lock(mutex_);
        // The handle is recorded only after DoOpen succeeds, so a failed open leaves IsOpen false.
        open_[opened] = mixer;
    }
    handle = opened;
    return mmresult::NoError;
}

std::uint32_t MixerService::Close(MixerHandle handle)
{
    {
        const std::lock_guard lock(mutex_);
        // The handle is removed before DoClose, so concurrent calls with it already fail. A second
        // Close of the same handle returns InvalidHandle.
        if (open_.erase(handle) == 0)
            return mmresult::InvalidHandle;
    }
    DoClose(handle);
    return mmresult::NoError;
}

bool MixerService::IsOpen(MixerHandle handle)
{
    const std::lock_guard lock(mutex_);
    return open_.contains(handle);
}

std::uint32_t MixerService::GetDestinationLine(MixerHandle handle, std::uint32_t destination,
                                               MixerLine& line)
{
    line = MixerLine{};
    if (!IsOpen(handle))
        return mmresult::InvalidHandle;
    return DoGetDestinationLine(handle, destination, line);
}

std::uint32_t MixerService::GetSourceLine(MixerHandle handle, std::uint32_t destination,
                                          std::uint32_t source, MixerLine& line)
{
    line = MixerLine{};
    if (!IsOpen(handle))
        return mmresult::InvalidHandle;
    return DoGetSourceLine(handle, destination, source, line);
}

std::uint32_t MixerService::GetLineControls(MixerHandle handle, std::uint32_t lineId,
                                            std::span<MixerControl> controls)
{
    for (MixerControl& control : controls)
        control = MixerControl{};
    if (!IsOpen(handle))
        return mmresult::InvalidHandle;
    return DoGetLineControls(handle, lineId, controls);
}

std::uint32_t MixerService::GetControlValues(MixerHandle handle, const ControlDetails& details,
                                             std::span<std::int32_t> values)
{
    if (!IsOpen(handle))
        return mmresult::InvalidHandle;
    // ValueCount is channels times items: 2 channels and 3 items need 6 values, while 2 channels
    // and no items need 2.
    if (details.channels == 0 || values.size() != details.ValueCount())
        return mmresult::InvalidParam;
    return DoGetControlValues(handle, details, values);
}

std::uint32_t MixerService::GetControlListTexts(MixerHandle handle, const ControlDetails& details,
                                                std::span<ListText> texts)
{
    if (!IsOpen(handle))
        return mmresult::InvalidHandle;
    // List texts also need items, so multipleItems of 0 is refused here.
    if (details.channels == 0 || details.multipleItems == 0 || texts.size() != details.ValueCount())
        return mmresult::InvalidParam;
    // Unlike lines and controls, texts are cleared only after the checks pass.
    for (ListText& text : texts)
        text = ListText{};
    return DoGetControlListTexts(handle, details, texts);
}

std::uint32_t MixerService::SetControlValues(MixerHandle handle, const ControlDetails& details,
                                             std::span<const std::int32_t> values)
{
    if (!IsOpen(handle))
        return mmresult::InvalidHandle;
    if (details.channels == 0 || values.size() != details.ValueCount())
        return mmresult::InvalidParam;
    return DoSetControlValues(handle, details, values);
}

MixerService& CurrentMixerService()
{
    // An installed scoped service wins. Otherwise a function-local static PulseMixerService is
    // built on first use and shared after that.
    if (MixerService* service = ScopedMixerService::Current())
        return *service;
    static PulseMixerService pulse;
    return pulse;
}

}  // namespace platform::mixer
