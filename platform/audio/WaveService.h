#pragma once

#include "platform/audio/NotificationWindow.h"
#include "platform/system/ScopedService.h"

#include <cstdint>
#include <map>
#include <mutex>

// The wave-device service: input and output devices, their capabilities, and streaming of
// caller-owned buffers. Every operation answers with a platform::mmresult code.
//
// Device numbers count from 0 in the order the backend lists its devices; WaveMapper selects the
// default device. A device is opened with a notification window; the service reports to it, in
// the order things happen, that the device was opened, that a buffer is done (filled, played, or
// cut short by a reset) and that the device was closed (see Notification). Reports reach the
// window's thread through its event loop, never during the call that caused them.
//
// Buffers: a WaveHeader and its data belong to the caller. From the add/write call until the
// header has been reported done the service owns both and the caller must not touch or free
// them; the service never touches either again once it has reported the header done.
//
// This class checks every call's contract once (handles, header state, arguments) and then hands
// it to its backend (the Do* functions), which may rely on the checks. Calls for one device come
// from one thread at a time; different devices may be used from different threads.
namespace platform::audio {

inline constexpr std::uint32_t WaveMapper = 0xFFFFFFFF;

// Open flag: the device converts formats it does not take natively through the codec service
// (it records or plays the PCM the service suggests for them); WaveBadFormat when the service
// cannot. Without it such formats fail with WaveBadFormat. The sound-server backend takes the
// server's own formats (integer PCM of 8 to 32 bits, 32-bit float) as they are either way.
inline constexpr std::uint32_t OpenMapped = 0x0004;

// WaveHeader::flags
inline constexpr std::uint32_t HeaderDone = 0x01;
inline constexpr std::uint32_t HeaderPrepared = 0x02;
inline constexpr std::uint32_t HeaderInQueue = 0x10;

// One buffer handed to a device. 32 bytes. `flags` is shared with the service's own thread while
// the header is queued: read and write it through HeaderFlags().
struct WaveHeader {
    std::uint8_t* data;
    std::uint32_t bufferLength;   // bytes at data
    std::uint32_t bytesRecorded;  // input: bytes filled when reported done
    std::uintptr_t user;          // the caller's
    std::uint32_t flags;
    std::uint32_t loops;  // output: times to play the block (only 1 is supported)
};
static_assert(sizeof(WaveHeader) == 32);

std::uint32_t HeaderFlags(const WaveHeader& header);
void SetHeaderFlags(WaveHeader& header, std::uint32_t flags);

// Capabilities of one device. `name` is a fixed field of 32 bytes of UTF-8, NUL-terminated only
// when shorter.
struct WaveInCaps {
    std::uint16_t manufacturerId;
    std::uint16_t productId;
    std::uint32_t driverVersion;  // major in bits 8..15, minor in bits 0..7
    char name[32];
    std::uint16_t channels;
};

// WaveOutCaps::support
inline constexpr std::uint32_t SupportPitch = 0x0001;
inline constexpr std::uint32_t SupportPlaybackRate = 0x0002;
inline constexpr std::uint32_t SupportVolume = 0x0004;
inline constexpr std::uint32_t SupportLRVolume = 0x0008;
inline constexpr std::uint32_t SupportSync = 0x0010;
inline constexpr std::uint32_t SupportSampleAccurate = 0x0020;
inline constexpr std::uint32_t SupportDirectSound = 0x0040;

struct WaveOutCaps : WaveInCaps {
    std::uint32_t support;
};

// The fields of a wave format record (little-endian, as in a WAV file's "fmt " chunk), read once
// by the service for its backend.
struct WaveFormatRecord {
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t samplesPerSec;
    std::uint32_t avgBytesPerSec;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t extraSize;
    const std::uint8_t* extra;  // extraSize bytes, valid during the open call only

    bool IsPcm() const { return formatTag == 1; }
    static WaveFormatRecord Read(const std::uint8_t* record);
};

class WaveService {
public:
    virtual ~WaveService() = default;

    std::uint32_t InDeviceCount();
    // Fills `caps` (zeroed first) for device 0 .. count-1; BadDeviceID for any other number.
    std::uint32_t InDeviceCaps(std::uint32_t device, WaveInCaps& caps);
    std::uint32_t OutDeviceCount();
    std::uint32_t OutDeviceCaps(std::uint32_t device, WaveOutCaps& caps);

    // `format` points to a wave format record; the window must outlive the device's open life
    // and the reports that follow its close (they are dropped when the window is destroyed).
    std::uint32_t InOpen(WaveHandle& handle, std::uint32_t device, const std::uint8_t* format,
                         NotificationWindow& window, std::uint32_t flags);
    std::uint32_t InPrepareHeader(WaveHandle handle, WaveHeader* header);
    // StillPlaying while the header is queued; nothing for a header that is not prepared.
    std::uint32_t InUnprepareHeader(WaveHandle handle, WaveHeader* header);
    // Queues an empty buffer; it is reported done when full (or at a reset, with what it holds).
    std::uint32_t InAddBuffer(WaveHandle handle, WaveHeader* header);
    std::uint32_t InStart(WaveHandle handle);
    // Stops recording and reports every queued buffer done, in queue order.
    std::uint32_t InReset(WaveHandle handle);
    // StillPlaying while buffers are queued.
    std::uint32_t InClose(WaveHandle handle);
    // Times audio was dropped since the open: it arrived while no buffer was queued, or the
    // server dropped it because this client fell behind.
    std::uint32_t InOverruns(WaveHandle handle, std::uint64_t& overruns);

    std::uint32_t OutOpen(WaveHandle& handle, std::uint32_t device, const std::uint8_t* format,
                          NotificationWindow& window, std::uint32_t flags);
    std::uint32_t OutPrepareHeader(WaveHandle handle, WaveHeader* header);
    std::uint32_t OutUnprepareHeader(WaveHandle handle, WaveHeader* header);
    // Queues a block; blocks play in write order and each is reported done once played.
    std::uint32_t OutWrite(WaveHandle handle, WaveHeader* header);
    std::uint32_t OutPause(WaveHandle handle);
    std::uint32_t OutRestart(WaveHandle handle);
    // Drops everything queued (it is reported done, in queue order) and stops at once.
    std::uint32_t OutReset(WaveHandle handle);
    std::uint32_t OutClose(WaveHandle handle);

protected:
    enum class Direction { In, Out };

    virtual std::uint32_t DoDeviceCount(Direction direction) = 0;
    // `caps` is zeroed; `device` is below the count last reported.
    virtual std::uint32_t DoDeviceCaps(Direction direction, std::uint32_t device,
                                       WaveOutCaps& caps) = 0;
    // `device` is WaveMapper or any other number (the backend checks it); the record's channels
    // and rate are not 0. Reports nothing itself: the opened report follows a 0 result.
    virtual std::uint32_t DoOpen(Direction direction, WaveHandle handle, std::uint32_t device,
                                 const WaveFormatRecord& format, NotificationWindow& window,
                                 std::uint32_t flags) = 0;
    // The header is prepared, not queued, has data and a length, and is now marked queued.
    virtual std::uint32_t DoQueue(Direction direction, WaveHandle handle, WaveHeader& header) = 0;
    virtual std::uint32_t DoStart(WaveHandle handle) = 0;
    virtual std::uint32_t DoPause(WaveHandle handle, bool paused) = 0;
    virtual std::uint32_t DoReset(Direction direction, WaveHandle handle) = 0;
    // StillPlaying while buffers are queued; otherwise the device is gone after a 0 result and
    // the closed report follows.
    virtual std::uint32_t DoClose(Direction direction, WaveHandle handle) = 0;
    virtual std::uint64_t DoOverruns(WaveHandle handle) = 0;

private:
    std::uint32_t Open(Direction direction, WaveHandle& handle, std::uint32_t device,
                       const std::uint8_t* format, NotificationWindow& window, std::uint32_t flags);
    std::uint32_t Prepare(Direction direction, WaveHandle handle, WaveHeader* header);
    std::uint32_t Unprepare(Direction direction, WaveHandle handle, WaveHeader* header);
    std::uint32_t Queue(Direction direction, WaveHandle handle, WaveHeader* header);
    std::uint32_t Close(Direction direction, WaveHandle handle);
    std::uint32_t DeviceCaps(Direction direction, std::uint32_t device, WaveOutCaps& caps);
    bool IsOpen(Direction direction, WaveHandle handle);

    struct OpenDevice {
        Direction direction;
        NotificationWindow* window;
    };
    std::mutex mutex_;  // guards the members below
    std::map<WaveHandle, OpenDevice> open_;
    std::uint32_t counts_[2] = {0, 0};
    WaveHandle lastHandle_ = NoHandle;
};

// For backends: marks a queued header done and reports it. Called with the backend's own lock
// held (any thread); the backend never touches the header afterwards.
void ReportDone(NotificationWindow& window, WaveHandle handle, WaveHeader& header);

// The service the library uses: the sound server's, unless a test has put another in place.
WaveService& CurrentWaveService();

// Puts another service in place for a while (tests).
using ScopedWaveService = platform::ScopedService<WaveService>;

}  // namespace platform::audio
