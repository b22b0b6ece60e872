#pragma once

#include "deaudio/TdeAudioIO.h"
#include "deaudio/TdeAudioSubject.h"
#include "platform/audio/WaveService.h"

#include <vector>

// The wave input as an audio subject: observers attached through their AudioSource receive
// every recorded buffer.
class TdeAbstractAudioIn : public TdeAudioIO {
public:
    explicit TdeAbstractAudioIn(QObject* owner);

    // Cut BufferSize down to whole sample frames when opening.
    bool AutoAdjustBufferSize() const { return autoAdjustBufferSize_; }
    void SetAutoAdjustBufferSize(bool value) { autoAdjustBufferSize_ = value; }

    // Offered an observer's failure (see TdeAudioSubject::NotifyObservers).
    const TObserverErrorEvent& OnObserverError() const { return onObserverError_; }
    void SetOnObserverError(TObserverErrorEvent handler) { onObserverError_ = std::move(handler); }

    IdeAudioSubject* QueryAudioSubject() override { return &subject_; }

protected:
    virtual void DoObserverError(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                 platform::Exception& error, bool& raiseException);
    TdeAudioSubject& Subject() { return subject_; }

private:
    TdeAudioSubject subject_;
    bool autoAdjustBufferSize_ = true;
    TObserverErrorEvent onObserverError_;
};

// Records from a wave input device: keeps BufferCount buffers of BufferSize bytes queued at the
// device, hands every filled buffer to the observers and to OnAudioRecorded, in the order the
// device filled them, and queues the same buffer again. Steady recording allocates nothing.
//
// A handler or observer may close the component; the buffer being reported stays valid until
// the report returns, and is not queued again. An exception from a handler, or from an observer
// that OnObserverError does not absorb, leaves through the event loop to the application's
// handler; that buffer is not queued again (the device runs on with one buffer fewer until the
// next open). When the device goes away while open, the component closes (with its events) and
// raises EACMAudioInError the same way.
class TdeCustomAudioIn : public TdeAbstractAudioIn {
public:
    explicit TdeCustomAudioIn(QObject* owner);
    ~TdeCustomAudioIn() override;

    // At least 2 (else EACMAudioIOError "Invalid input buffer size."); may be set while open and
    // takes effect at the next open.
    void SetBufferCount(std::uint8_t value) override;
    // Bytes per buffer; refused while active.
    std::uint32_t BufferSize() const { return bufferSize_; }
    void SetBufferSize(std::uint32_t value);
    // 255 selects the default device; takes effect at the next open.
    std::uint8_t DeviceID() const { return deviceId_; }
    void SetDeviceID(std::uint8_t value) { deviceId_ = value; }

    // Raised for every filled buffer with the component, the bytes (valid during the call only)
    // and their count, after the observers have had them.
    const TBufferEvent& OnAudioRecorded() const { return onAudioRecorded_; }
    void SetOnAudioRecorded(TBufferEvent handler) { onAudioRecorded_ = std::move(handler); }

    // Times audio was lost since the last open because no buffer was free to take it (the
    // observers and handlers fell behind by all BufferCount buffers). Kept after the close.
    std::uint64_t Overruns() const;

protected:
    void OpenDevice() override;
    void CloseDevice() override;
    void WndProc(const platform::audio::Notification& notification) override;
    void AbandonDevice() noexcept override;
    virtual void DoAudioRecorded(const void* audioData, std::int32_t audioDataSize);

private:
    void AddBuffer();
    void BufferDone(platform::audio::WaveHeader* header);
    void ReleaseHeader(platform::audio::WaveHeader* header);
    bool InUse(const platform::audio::WaveHeader* header) const;

    std::uint32_t bufferSize_ = 22050;
    std::uint8_t deviceId_ = 255;
    TBufferEvent onAudioRecorded_;
    platform::audio::WaveService* service_ = nullptr;  // of the open device
    platform::audio::WaveHandle handle_ = platform::audio::NoHandle;
    std::vector<platform::audio::WaveHeader*> inUseHeaders_;
    std::uint64_t overruns_ = 0;
};

// The input component as the programs use it.
class TdeAudioIn : public TdeCustomAudioIn {
public:
    using TdeCustomAudioIn::TdeCustomAudioIn;
};
