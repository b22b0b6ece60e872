/*
 * Records from a wave input device through the platform wave service. Opening checks and trims the
 * buffer size against the format, opens the device with the notification window, queues
 * BufferCount pool buffers and starts recording. Each Done report reaches BufferDone through
 * WndProc: the bytes go to the subject's observers and to OnAudioRecorded, then the same header is
 * reset and queued again. inUseHeaders_ holds the headers of the current opening, and any report
 * for another header or handle is dropped. Closing resets the device, releases every header, saves
 * the overrun count and closes the handle.
 */
#include "deaudio/TdeAudioIn.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deResultCheck.h"

#include <algorithm>
#include <new>

using platform::audio::Notification;
using platform::audio::WaveHeader;

namespace {

// The device number for DeviceID: 255 (as a signed byte, -1) becomes the default device.
std::uint32_t DeviceNumber(std::uint8_t deviceId)
{
    // Sign-extends through a signed byte: 255 becomes -1, then 0xFFFFFFFF, while 3 stays 3.
    return static_cast<std::uint32_t>(
        static_cast<std::int32_t>(static_cast<std::int8_t>(deviceId)));
}

}  // namespace

TdeAbstractAudioIn::TdeAbstractAudioIn(QObject* owner)
    : TdeAudioIO(owner),
      subject_(this, &Format())
{
    // Sends the subject's observer failures to the virtual DoObserverError, so a subclass can
    // override the handling.
    subject_.SetOnObserverError(
        [this](IdeAudioSubject* sender, IdeAudioObserver* observer, platform::Exception& error,
               bool& raiseException) { DoObserverError(sender, observer, error, raiseException); });
}

void TdeAbstractAudioIn::DoObserverError(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                         platform::Exception& error, bool& raiseException)
{
    // With no handler set, raiseException keeps the value the subject passed in.
    if (onObserverError_)
        onObserverError_(sender, observer, error, raiseException);
}

TdeCustomAudioIn::TdeCustomAudioIn(QObject* owner) : TdeAbstractAudioIn(owner) {}

TdeCustomAudioIn::~TdeCustomAudioIn()
{
    // Must run in this destructor: by the time the base destructor runs, this class's CloseDevice
    // and AbandonDevice overrides are no longer called.
    CloseForDestruction();
}

void TdeCustomAudioIn::SetBufferCount(std::uint8_t value)
{
    // Refuses 0 and 1. The stored count is only read by OpenDevice, so a change made while open
    // waits for the next open.
    if (value < 2)
        throw EACMAudioIOError(SInvalidInputBufferSize);
    TdeAbstractAudioIn::SetBufferCount(value);
}

void TdeCustomAudioIn::SetBufferSize(std::uint32_t value)
{
    // BufferDone requeues each header with bufferLength set to bufferSize_, over memory allocated
    // with the size in force at open, so the size must not change while active. OpenDevice's own
    // trim runs while Active is still false.
    RequireInactive();
    bufferSize_ = value;
}

std::uint64_t TdeCustomAudioIn::Overruns() const
{
    std::uint64_t overruns = overruns_;
    // While a device is open, the service fills in its current count. Once closed, the value saved
    // by CloseDevice is returned.
    if (handle_ != platform::audio::NoHandle)
        service_->InOverruns(handle_, overruns);
    return overruns;
}

void TdeCustomAudioIn::OpenDevice()
{
    const TdeWaveFormat& format = Format();
    // A format with BitsPerSample 0 skips both checks.
    if (format.BitsPerSample() > 0) {
        if (AutoAdjustBufferSize()) {
            // Example: 16-bit stereo gives 2 * 2 = 4, so 22050 is trimmed to 22048. Below 8 bits
            // the frame size is 0, and the > 1 test keeps the modulo from dividing by zero.
            const std::uint32_t frameSize =
                std::uint32_t(format.BitsPerSample() / 8) * format.Channels();
            if (frameSize > 1 && bufferSize_ % frameSize != 0)
                SetBufferSize(bufferSize_ - bufferSize_ % frameSize);
        }
        // 64-bit so bufferSize_ * 8 cannot wrap. Example: 22049 bytes at 16 bits with the trim off
        // gives 176392 % 16 = 8, which is refused.
        if (std::uint64_t(bufferSize_) * 8 % format.BitsPerSample() != 0)
            throw EACMAudioInError(SInvalidInputBufferSize);
    }

    // Cleared first, so that if InOpen fails, AbandonDevice and WndProc see no device.
    handle_ = platform::audio::NoHandle;
    overruns_ = 0;
    const std::uint32_t device = DeviceNumber(deviceId_);
    // The default device records other formats as PCM and converts them. On the sound server
    // the default source is the mapper's device, so it is asked for as such (not as device 0,
    // the server's first source).
    const std::uint32_t flags = deviceId_ == 255 && format.FormatTag() != TdeWaveFormat::PCM
                                    ? platform::audio::OpenMapped
                                    : 0;
    // The service chosen here serves every later call for this opening.
    service_ = &platform::audio::CurrentWaveService();
    CheckMMResult<EACMAudioInError>(
        service_->InOpen(handle_, device, format.WaveFormatEx(), NotificationWindow(), flags),
        SErrorOpeningInput);
    // If a buffer cannot be prepared or queued, or the start fails, the device is let go before
    // rethrowing. This keeps OpenDevice's rule of leaving nothing open on failure.
    try {
        for (int i = 0; i < BufferCount(); ++i)
            AddBuffer();
        CheckMMResult<EACMAudioInError>(service_->InStart(handle_), SErrorOpeningInput);
    } catch (...) {
        AbandonDevice();
        throw;
    }
}

void TdeCustomAudioIn::AddBuffer()
{
    // Built in pool memory and listed at once, so AbandonDevice or a close finds it even if a
    // later step throws.
    auto* header = new (GetBuffer(sizeof(WaveHeader))) WaveHeader{};
    inUseHeaders_.push_back(header);
    header->data = static_cast<std::uint8_t*>(GetBuffer(bufferSize_));
    header->bufferLength = bufferSize_;
    CheckMMResult<EACMAudioInError>(service_->InPrepareHeader(handle_, header),
                                    SErrorPreparingInputHeader);
    CheckMMResult<EACMAudioInError>(service_->InAddBuffer(handle_, header),
                                    SErrorAddingInputBuffer);
}

void TdeCustomAudioIn::WndProc(const Notification& notification)
{
    // Reports of an earlier opening (the buffers cut short by its reset) change nothing.
    if (handle_ == platform::audio::NoHandle || notification.device != handle_)
        return;
    switch (notification.kind) {
    case Notification::Kind::Done: BufferDone(notification.header); break;
    case Notification::Kind::DeviceLost:
        // Close raises the close events, and the exception then leaves through the event loop. A
        // loss reported after closing is ignored.
        if (Active()) {
            Close();
            throw EACMAudioInError(SInputDeviceLost);
        }
        break;
    case Notification::Kind::Opened:
    case Notification::Kind::Closed: break;
    }
}

bool TdeCustomAudioIn::InUse(const WaveHeader* header) const
{
    return std::find(inUseHeaders_.begin(), inUseHeaders_.end(), header) != inUseHeaders_.end();
}

void TdeCustomAudioIn::BufferDone(WaveHeader* header)
{
    // A header no longer listed was released by a close, so its late report is dropped.
    if (!InUse(header))
        return;
    // While not active, the buffer is released rather than reported or queued again.
    if (!Active()) {
        ReleaseHeader(header);
        return;
    }
    const platform::audio::WaveHandle opening = handle_;
    // Whether a handler closed the component (maybe opening it again) while it had the buffer.
    const auto stillOpen = [&] { return Active() && handle_ == opening; };
    {
        // A handler that closes the component frees the pool. The scope keeps header->data alive
        // until the report returns.
        const ReportScope keepMemory(*this);
        try {
            DoAudioRecorded(header->data, static_cast<std::int32_t>(header->bytesRecorded));
        } catch (...) {
            // The header is unprepared but not queued again, so the device runs one buffer short.
            // It stays listed until the close.
            if (stillOpen())
                CheckMMResult<EACMAudioInError>(service_->InUnprepareHeader(handle_, header),
                                                SErrorUnpreparingInputHeader);
            throw;
        }
    }
    // A close has already released this header, and once the scope ends its memory may be gone, so
    // nothing more may touch it.
    if (!stillOpen())
        return;
    CheckMMResult<EACMAudioInError>(service_->InUnprepareHeader(handle_, header),
                                    SErrorUnpreparingInputHeader);
    // Puts the header back in its just-allocated state before preparing it again.
    header->bufferLength = bufferSize_;
    header->bytesRecorded = 0;
    header->user = 0;
    platform::audio::SetHeaderFlags(*header, 0);
    header->loops = 0;
    CheckMMResult<EACMAudioInError>(service_->InPrepareHeader(handle_, header),
                                    SErrorPreparingInputHeader);
    CheckMMResult<EACMAudioInError>(service_->InAddBuffer(handle_, header),
                                    SErrorAddingInputBuffer);
}

void TdeCustomAudioIn::DoAudioRecorded(const void* audioData, std::int32_t audioDataSize)
{
    // Observers first, then the handler, both reading the device's own buffer.
    Subject().NotifyObservers(&Subject(), audioData, audioDataSize);
    if (onAudioRecorded_)
        onAudioRecorded_(this, audioData, audioDataSize);
}

void TdeCustomAudioIn::ReleaseHeader(WaveHeader* header)
{
    if (!InUse(header))
        return;
    CheckMMResult<EACMAudioInError>(service_->InUnprepareHeader(handle_, header),
                                    SErrorUnpreparingInputHeader);
    // The data is released first, because its address is read from the header.
    ReleaseBuffer(header->data);
    ReleaseBuffer(header);
    inUseHeaders_.erase(std::find(inUseHeaders_.begin(), inUseHeaders_.end(), header));
}

void TdeCustomAudioIn::CloseDevice()
{
    // The reset makes the device return every buffer. The list is copied because ReleaseHeader
    // erases from it, and headers are released newest first.
    CheckMMResult<EACMAudioInError>(service_->InReset(handle_), SErrorClosingInput);
    const std::vector<WaveHeader*> headers = inUseHeaders_;
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        ReleaseHeader(*it);
    inUseHeaders_.clear();
    // Saved before the handle closes, so Overruns still answers after the close.
    service_->InOverruns(handle_, overruns_);
    CheckMMResult<EACMAudioInError>(service_->InClose(handle_), SErrorClosingInput);
    // Cleared last. Late reports of this opening then fail WndProc's handle test.
    handle_ = platform::audio::NoHandle;
}

void TdeCustomAudioIn::AbandonDevice() noexcept
{
    if (handle_ != platform::audio::NoHandle) {
        // Results are ignored here: this runs under noexcept.
        service_->InReset(handle_);
        for (WaveHeader* header : inUseHeaders_)
            service_->InUnprepareHeader(handle_, header);
        service_->InClose(handle_);
        handle_ = platform::audio::NoHandle;
    }
    inUseHeaders_.clear();
}
