/*
 * Implements the device-independent part of the wave service: it checks formats, flags, headers
 * and handles, keeps the open-handle table and the device counts under one mutex, and leaves the
 * device work to the backend's Do methods. A handle is entered in the table, and an Opened report
 * posted, only after DoOpen succeeds; it leaves the table, with a Closed report, only after
 * DoClose succeeds. Header flags are read with acquire and written with release, so a thread that
 * sees a flag also sees what was written before it. CurrentWaveService returns the scoped service
 * if one is set, otherwise one shared PulseWaveService.
 */
#include "platform/audio/WaveService.h"

#include "platform/audio/pulse/PulseWaveService.h"
#include "platform/system/ResultCodes.h"

#include <atomic>

namespace platform::audio {

namespace mmresult = platform::mmresult;

namespace {

// Little-endian: the bytes 0x34, 0x12 give 0x1234.
std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
           | std::uint32_t(p[3]) << 24;
}

}  // namespace

std::uint32_t HeaderFlags(const WaveHeader& header)
{
    // std::atomic_ref needs a non-const object even for a load, hence the const_cast; the field is
    // only read.
    return std::atomic_ref(const_cast<std::uint32_t&>(header.flags))
        .load(std::memory_order_acquire);
}

void SetHeaderFlags(WaveHeader& header, std::uint32_t flags)
{
    // Release pairs with the acquire in HeaderFlags, so a reader that sees these flags also sees
    // the writes made before them.
    std::atomic_ref(header.flags).store(flags, std::memory_order_release);
}

WaveFormatRecord WaveFormatRecord::Read(const std::uint8_t* record)
{
    WaveFormatRecord format{};
    format.formatTag = Le16(record);
    format.channels = Le16(record + 2);
    format.samplesPerSec = Le32(record + 4);
    format.avgBytesPerSec = Le32(record + 8);
    format.blockAlign = Le16(record + 12);
    format.bitsPerSample = Le16(record + 14);
    // PCM records are not read past offset 16; extra always points 18 bytes in, whatever extraSize
    // is.
    format.extraSize = format.IsPcm() ? 0 : Le16(record + 16);
    format.extra = record + 18;
    return format;
}

std::uint32_t WaveService::InDeviceCount()
{
    // The backend is asked outside the lock; DeviceCaps then checks device numbers against the
    // count stored here.
    const std::uint32_t count = DoDeviceCount(Direction::In);
    const std::lock_guard lock(mutex_);
    counts_[0] = count;
    return count;
}

std::uint32_t WaveService::OutDeviceCount()
{
    const std::uint32_t count = DoDeviceCount(Direction::Out);
    const std::lock_guard lock(mutex_);
    counts_[1] = count;
    return count;
}

std::uint32_t WaveService::DeviceCaps(Direction direction, std::uint32_t device, WaveOutCaps& caps)
{
    // caps is cleared first, so a rejected device number leaves it zeroed.
    caps = WaveOutCaps{};
    {
        const std::lock_guard lock(mutex_);
        // Index 0 holds the input count, 1 the output count.
        if (device >= counts_[direction == Direction::In ? 0 : 1])
            return mmresult::BadDeviceID;
    }
    return DoDeviceCaps(direction, device, caps);
}

std::uint32_t WaveService::InDeviceCaps(std::uint32_t device, WaveInCaps& caps)
{
    WaveOutCaps full;
    const std::uint32_t result = DeviceCaps(Direction::In, device, full);
    caps = full;
    return result;
}

std::uint32_t WaveService::OutDeviceCaps(std::uint32_t device, WaveOutCaps& caps)
{
    return DeviceCaps(Direction::Out, device, caps);
}

bool WaveService::IsOpen(Direction direction, WaveHandle handle)
{
    const std::lock_guard lock(mutex_);
    const auto it = open_.find(handle);
    // A handle of the other direction counts as not open: an input handle passed to OutReset gives
    // InvalidHandle.
    return it != open_.end() && it->second.direction == direction;
}

std::uint32_t WaveService::Open(Direction direction, WaveHandle& handle, std::uint32_t device,
                                const std::uint8_t* format, NotificationWindow& window,
                                std::uint32_t flags)
{
    // handle stays NoHandle on every failure return.
    handle = NoHandle;
    if (!format)
        return mmresult::InvalidParam;
    if (flags & ~OpenMapped)
        return mmresult::InvalidFlag;
    const WaveFormatRecord record = WaveFormatRecord::Read(format);
    // Only channels and rate are checked here; the other fields go to DoOpen unchecked.
    if (record.channels == 0 || record.samplesPerSec == 0)
        return mmresult::WaveBadFormat;
    WaveHandle opened;
    {
        const std::lock_guard lock(mutex_);
        // Handles come from a counter under the lock, so two opens never share one; a failed open
        // leaves its number unused.
        opened = ++lastHandle_;
    }
    const std::uint32_t result = DoOpen(direction, opened, device, record, window, flags);
    if (result != mmresult::NoError)
        return result;
    {
        const std::lock_guard lock(mutex_);
        // Entered only after DoOpen succeeded, so every other call rejects the handle until now.
        open_[opened] = OpenDevice{direction, &window};
    }
    handle = opened;
    window.Post({Notification::Kind::Opened, opened, nullptr});
    return mmresult::NoError;
}

std::uint32_t WaveService::Prepare(Direction direction, WaveHandle handle, WaveHeader* header)
{
    if (!IsOpen(direction, handle))
        return mmresult::InvalidHandle;
    if (!header || !header->data)
        return mmresult::InvalidParam;
    const std::uint32_t flags = HeaderFlags(*header);
    // Preparing a queued header leaves its flags unchanged yet still answers NoError; preparing
    // twice is harmless.
    if (!(flags & HeaderInQueue))
        SetHeaderFlags(*header, flags | HeaderPrepared);
    return mmresult::NoError;
}

std::uint32_t WaveService::Unprepare(Direction direction, WaveHandle handle, WaveHeader* header)
{
    if (!IsOpen(direction, handle))
        return mmresult::InvalidHandle;
    if (!header)
        return mmresult::InvalidParam;
    const std::uint32_t flags = HeaderFlags(*header);
    if (flags & HeaderInQueue)
        return mmresult::WaveStillPlaying;
    SetHeaderFlags(*header, flags & ~HeaderPrepared);
    return mmresult::NoError;
}

std::uint32_t WaveService::Queue(Direction direction, WaveHandle handle, WaveHeader* header)
{
    if (!IsOpen(direction, handle))
        return mmresult::InvalidHandle;
    if (!header || !header->data || header->bufferLength == 0)
        return mmresult::InvalidParam;
    const std::uint32_t flags = HeaderFlags(*header);
    if (!(flags & HeaderPrepared))
        return mmresult::WaveUnprepared;
    if (flags & HeaderInQueue)
        return mmresult::WaveStillPlaying;
    // A recording buffer starts empty each time it is queued.
    if (direction == Direction::In)
        header->bytesRecorded = 0;
    // The header is already marked queued, without Done, when the backend takes it; if DoQueue
    // fails, the old flags are put back.
    SetHeaderFlags(*header, (flags & ~HeaderDone) | HeaderInQueue);
    const std::uint32_t result = DoQueue(direction, handle, *header);
    if (result != mmresult::NoError)
        SetHeaderFlags(*header, flags);
    return result;
}

std::uint32_t WaveService::Close(Direction direction, WaveHandle handle)
{
    if (!IsOpen(direction, handle))
        return mmresult::InvalidHandle;
    // If the backend refuses to close, the handle stays in the table and nothing is posted.
    const std::uint32_t result = DoClose(direction, handle);
    if (result != mmresult::NoError)
        return result;
    NotificationWindow* window;
    {
        const std::lock_guard lock(mutex_);
        const auto it = open_.find(handle);
        // The window is taken from the entry before it is erased, and Closed is posted after the
        // lock is released.
        window = it->second.window;
        open_.erase(it);
    }
    window->Post({Notification::Kind::Closed, handle, nullptr});
    return mmresult::NoError;
}

void ReportDone(NotificationWindow& window, WaveHandle handle, WaveHeader& header)
{
    // One store replaces the flags, so a reader sees either the old flags or the new ones, never a
    // mix.
    SetHeaderFlags(header, (HeaderFlags(header) & ~HeaderInQueue) | HeaderDone);
    window.Post({Notification::Kind::Done, handle, &header});
}

std::uint32_t WaveService::InOpen(WaveHandle& handle, std::uint32_t device,
                                  const std::uint8_t* format, NotificationWindow& window,
                                  std::uint32_t flags)
{
    return Open(Direction::In, handle, device, format, window, flags);
}

std::uint32_t WaveService::InPrepareHeader(WaveHandle handle, WaveHeader* header)
{
    return Prepare(Direction::In, handle, header);
}

std::uint32_t WaveService::InUnprepareHeader(WaveHandle handle, WaveHeader* header)
{
    return Unprepare(Direction::In, handle, header);
}

std::uint32_t WaveService::InAddBuffer(WaveHandle handle, WaveHeader* header)
{
    return Queue(Direction::In, handle, header);
}

std::uint32_t WaveService::InStart(WaveHandle handle)
{
    // Start, reset, pause and restart check the handle and its direction, and then leave
    // everything else to the backend.
    return IsOpen(Direction::In, handle) ? DoStart(handle) : mmresult::InvalidHandle;
}

std::uint32_t WaveService::InReset(WaveHandle handle)
{
    return IsOpen(Direction::In, handle) ? DoReset(Direction::In, handle) : mmresult::InvalidHandle;
}

std::uint32_t WaveService::InClose(WaveHandle handle)
{
    return Close(Direction::In, handle);
}

std::uint32_t WaveService::InOverruns(WaveHandle handle, std::uint64_t& overruns)
{
    overruns = 0;
    if (!IsOpen(Direction::In, handle))
        return mmresult::InvalidHandle;
    overruns = DoOverruns(handle);
    return mmresult::NoError;
}

std::uint32_t WaveService::OutOpen(WaveHandle& handle, std::uint32_t device,
                                   const std::uint8_t* format, NotificationWindow& window,
                                   std::uint32_t flags)
{
    return Open(Direction::Out, handle, device, format, window, flags);
}

std::uint32_t WaveService::OutPrepareHeader(WaveHandle handle, WaveHeader* header)
{
    return Prepare(Direction::Out, handle, header);
}

std::uint32_t WaveService::OutUnprepareHeader(WaveHandle handle, WaveHeader* header)
{
    return Unprepare(Direction::Out, handle, header);
}

std::uint32_t WaveService::OutWrite(WaveHandle handle, WaveHeader* header)
{
    // Checked before the handle: a loop count of 2 gives NotSupported even for an unknown handle,
    // while 0 and 1 go on to Queue.
    if (header && header->loops > 1)
        return mmresult::NotSupported;
    return Queue(Direction::Out, handle, header);
}

std::uint32_t WaveService::OutPause(WaveHandle handle)
{
    return IsOpen(Direction::Out, handle) ? DoPause(handle, true) : mmresult::InvalidHandle;
}

std::uint32_t WaveService::OutRestart(WaveHandle handle)
{
    return IsOpen(Direction::Out, handle) ? DoPause(handle, false) : mmresult::InvalidHandle;
}

std::uint32_t WaveService::OutReset(WaveHandle handle)
{
    return IsOpen(Direction::Out, handle) ? DoReset(Direction::Out, handle)
                                          : mmresult::InvalidHandle;
}

std::uint32_t WaveService::OutClose(WaveHandle handle)
{
    return Close(Direction::Out, handle);
}

WaveService& CurrentWaveService()
{
    // A scoped service takes precedence; otherwise a single PulseWaveService, built on the first
    // call, serves the whole process.
    if (WaveService* service = ScopedWaveService::Current())
        return *service;
    static PulseWaveService pulse;
    return pulse;
}

}  // namespace platform::audio
