#pragma once

#include "deaudio/TdeAudioIO.h"
#include "deaudio/TdeAudioObserver.h"
#include "deaudio/TdeAudioSubject.h"
#include "platform/audio/WaveService.h"

#include <vector>

// The wave output in the audio chain: an observer of its AudioSource, whose blocks it plays while
// open (and ignores while closed), and a subject that hands every played block on to its own
// observers. BufferCount starts at 0 here.
class TdeAbstractAudioOut : public TdeAudioIO {
public:
    explicit TdeAbstractAudioOut(QObject* owner);

    // The observed subject; the rules of TdeAudioObserver::SetAudioSource apply.
    QObject* AudioSource() const { return observer_.AudioSource(); }
    void SetAudioSource(QObject* source) { observer_.SetAudioSource(source); }

    // Offered a failure of one of this component's observers.
    const TObserverErrorEvent& OnObserverError() const { return onObserverError_; }
    void SetOnObserverError(TObserverErrorEvent handler) { onObserverError_ = std::move(handler); }

    // Queues one block; its bytes are copied, so the caller may reuse them at once.
    // Precondition: audioDataSize is not negative.
    virtual void WriteData(const void* audioData, std::int32_t audioDataSize) = 0;

    IdeAudioObserver* QueryAudioObserver() override { return &observer_; }
    IdeAudioSubject* QueryAudioSubject() override { return &subject_; }

protected:
    // Every block of the source: written while active, otherwise ignored.
    virtual void ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                              std::int32_t audioDataSize);
    virtual void DoObserverError(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                 platform::Exception& error, bool& raiseException);
    TdeAudioSubject& Subject() { return subject_; }

private:
    TdeAudioObserver observer_;
    TdeAudioSubject subject_;
    TObserverErrorEvent onObserverError_;
};

// Plays blocks on a wave output device, in the order they were written; each block is copied
// into a buffer of the component's own pool, which reuses the buffers of played blocks.
//
// Reserve: the first BufferCount blocks after an open are only prepared; the device starts when
// one more arrives, which sends them all in order. MaximumBuffers (0: no limit) caps the blocks
// the device holds; blocks beyond it are dropped without a report.
//
// QueuedBuffers counts the blocks handed to the device less the device's reports handled since
// (opened, block done, closed). The opened report is handled after the call that opened the
// device, so when blocks are written in that same call the count runs one below the blocks the
// device holds, and it reads 0 during the OnAudioPlayed of the last outstanding block: the
// end-of-playback test of the programs. Reports that arrive after a close lower only the stale
// count, which the next open sets to 0.
//
// Every block the device has played goes to this component's observers and then to
// OnAudioPlayed (valid during the calls only); blocks cut short by a close are not reported.
// A handler may close the component. An exception from OnAudioPlayed, or from an observer that
// OnObserverError does not absorb, leaves through the event loop to the application's handler;
// the block is released all the same and that report is not counted. When the device goes away
// while open, the component closes (with its events) and raises EACMAudioOutError the same way.
class TdeCustomAudioOut : public TdeAbstractAudioOut {
public:
    explicit TdeCustomAudioOut(QObject* owner);
    ~TdeCustomAudioOut() override;

    // 255 selects the default device; takes effect at the next open.
    std::uint8_t DeviceID() const { return deviceId_; }
    void SetDeviceID(std::uint8_t value) { deviceId_ = value; }
    // Refused while active.
    std::uint32_t MaximumBuffers() const { return maximumBuffers_; }
    void SetMaximumBuffers(std::uint32_t value);
    const TBufferEvent& OnAudioPlayed() const { return onAudioPlayed_; }
    void SetOnAudioPlayed(TBufferEvent handler) { onAudioPlayed_ = std::move(handler); }
    // Pauses or resumes the device; does nothing while closed. Blocks written while paused are
    // queued. Closing clears it.
    bool Paused() const { return paused_; }
    virtual void SetPaused(bool value);
    std::uint32_t QueuedBuffers() const { return queuedBuffers_; }
    // Hands the blocks held back for the reserve to the device now, without waiting for the
    // block that would complete it: for a source whose data has ended (a short file), which
    // would otherwise never be heard. Later blocks go straight to the device. Requires Active.
    void SendHeldBlocks();

    // Raises EACMAudioIOError "Cannot perform this action while not active." when closed; a block
    // of size 0 is ignored.
    void WriteData(const void* audioData, std::int32_t audioDataSize) override;

protected:
    void OpenDevice() override;
    void CloseDevice() override;
    void WndProc(const platform::audio::Notification& notification) override;
    void AbandonDevice() noexcept override;
    virtual void DoAudioPlayed(const void* audioData, std::int32_t audioDataSize);

private:
    void WriteHeader(platform::audio::WaveHeader* header);
    // Sends every held-back block, oldest first.
    void WritePending();
    void BlockDone(platform::audio::WaveHeader* header);
    void ReleaseHeader(platform::audio::WaveHeader* header);
    bool Known(const platform::audio::WaveHeader* header) const;

    std::uint8_t deviceId_ = 255;
    std::uint32_t maximumBuffers_ = 0;
    TBufferEvent onAudioPlayed_;
    bool paused_ = false;
    std::vector<platform::audio::WaveHeader*> pendingHeaders_;  // held back for the reserve
    std::uint8_t primeCount_ = 0;
    std::uint32_t queuedBuffers_ = 0;
    platform::audio::WaveService* service_ = nullptr;  // of the open device
    platform::audio::WaveHandle handle_ = platform::audio::NoHandle;
    std::vector<platform::audio::WaveHeader*> inUseHeaders_;
};

// The output component as the programs use it.
class TdeAudioOut : public TdeCustomAudioOut {
public:
    using TdeCustomAudioOut::TdeCustomAudioOut;
};
