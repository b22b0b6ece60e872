/*
 * Plays blocks on a wave output device and links it into the audio chain. The abstract part routes
 * the observer's data to ReceiveAudio, which calls WriteData only while open. WriteData copies
 * each block into pool memory and prepares a header. It then either holds the header back while
 * primeCount_ counts down the reserve, or sends every held header followed by this one. Done
 * reports reach BlockDone through WndProc, which reports the block and releases its header.
 * queuedBuffers_ rises with each send and falls with each handled report.
 */
#include "deaudio/TdeAudioOut.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deResultCheck.h"

#include <algorithm>
#include <cstring>
#include <new>

using platform::audio::Notification;
using platform::audio::WaveHeader;

namespace {

bool Contains(const std::vector<WaveHeader*>& list, const WaveHeader* header)
{
    return std::find(list.begin(), list.end(), header) != list.end();
}

void Remove(std::vector<WaveHeader*>& list, const WaveHeader* header)
{
    if (const auto it = std::find(list.begin(), list.end(), header); it != list.end())
        list.erase(it);
}

}  // namespace

TdeAbstractAudioOut::TdeAbstractAudioOut(QObject* owner)
    : TdeAudioIO(owner),
      observer_(this),
      subject_(this, &Format())
{
    // With no reserve, primeCount_ starts at 0, so the first block plays at once.
    SetBufferCount(0);
    observer_.SetDataHandler(
        [this](IdeAudioSubject* sender, const void* audioData, std::int32_t audioDataSize) {
            ReceiveAudio(sender, audioData, audioDataSize);
        });
    subject_.SetOnObserverError(
        [this](IdeAudioSubject* sender, IdeAudioObserver* observer, platform::Exception& error,
               bool& raiseException) { DoObserverError(sender, observer, error, raiseException); });
}

void TdeAbstractAudioOut::ReceiveAudio(IdeAudioSubject*, const void* audioData,
                                       std::int32_t audioDataSize)
{
    if (Active())
        WriteData(audioData, audioDataSize);
}

void TdeAbstractAudioOut::DoObserverError(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                          platform::Exception& error, bool& raiseException)
{
    if (onObserverError_)
        onObserverError_(sender, observer, error, raiseException);
}

TdeCustomAudioOut::TdeCustomAudioOut(QObject* owner) : TdeAbstractAudioOut(owner) {}

TdeCustomAudioOut::~TdeCustomAudioOut()
{
    // Must run here, while this class's CloseDevice and AbandonDevice overrides can still be
    // called.
    CloseForDestruction();
}

void TdeCustomAudioOut::SetMaximumBuffers(std::uint32_t value)
{
    // WriteData compares every block against this cap.
    RequireInactive();
    maximumBuffers_ = value;
}

void TdeCustomAudioOut::OpenDevice()
{
    // Starts from zero at each open, dropping whatever stale reports left after the last close.
    queuedBuffers_ = 0;
    handle_ = platform::audio::NoHandle;
    // Example: with BufferCount 3, blocks 1 to 3 are only prepared, and block 4 sends all four in
    // order.
    primeCount_ = BufferCount();
    const TdeWaveFormat& format = Format();
    // 255 (as a signed byte, -1) is the default device, which plays other formats converted to
    // PCM. On the sound server the default sink is the mapper's device, so it is asked for as
    // such (not as device 0, the server's first sink).
    const auto device =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(deviceId_)));
    const std::uint32_t flags = deviceId_ == 255 && format.FormatTag() != TdeWaveFormat::PCM
                                    ? platform::audio::OpenMapped
                                    : 0;
    service_ = &platform::audio::CurrentWaveService();
    CheckMMResult<EACMAudioOutError>(
        service_->OutOpen(handle_, device, format.WaveFormatEx(), NotificationWindow(), flags),
        SErrorOpeningOutput);
    // A newly opened device is playing, not paused.
    paused_ = false;
}

void TdeCustomAudioOut::WriteData(const void* audioData, std::int32_t audioDataSize)
{
    PLATFORM_ASSERT(audioDataSize >= 0);
    RequireActive();
    if (audioDataSize == 0)
        return;
    // The cap applies only once the reserve is spent. Example: with MaximumBuffers 8 and 8
    // counted, the block is dropped before anything is allocated.
    if (primeCount_ == 0 && maximumBuffers_ != 0 && queuedBuffers_ >= maximumBuffers_)
        return;
    auto* header = new (GetBuffer(sizeof(WaveHeader))) WaveHeader{};
    // Listed before the data is filled in, so a close releases the header however far the rest
    // gets.
    inUseHeaders_.push_back(header);
    const auto size = static_cast<std::uint32_t>(audioDataSize);
    header->data = static_cast<std::uint8_t*>(GetBuffer(size));
    // The copy is what lets the caller reuse its bytes as soon as WriteData returns.
    std::memcpy(header->data, audioData, size);
    header->bufferLength = size;
    header->loops = 1;
    CheckMMResult<EACMAudioOutError>(service_->OutPrepareHeader(handle_, header),
                                     SErrorPreparingOutputHeader);
    // Every block passes through the pending list, so it always goes after any older held block.
    pendingHeaders_.push_back(header);
    if (primeCount_ > 0) {
        --primeCount_;
        return;
    }
    WritePending();
}

void TdeCustomAudioOut::SendHeldBlocks()
{
    RequireActive();
    // With primeCount_ at 0, later blocks also skip the hold until the next open.
    primeCount_ = 0;
    WritePending();
}

void TdeCustomAudioOut::WritePending()
{
    // The held-back headers go first, in order. Each leaves the list once the device has it, so
    // that a failure part-way leaves exactly the unsent ones (this block included) to go first
    // with the next block.
    while (!pendingHeaders_.empty()) {
        WriteHeader(pendingHeaders_.front());
        pendingHeaders_.erase(pendingHeaders_.begin());
    }
}

void TdeCustomAudioOut::WriteHeader(WaveHeader* header)
{
    CheckMMResult<EACMAudioOutError>(service_->OutWrite(handle_, header), SErrorPlayingBuffer);
    // Counted only after the device has accepted the block.
    ++queuedBuffers_;
}

void TdeCustomAudioOut::WndProc(const Notification& notification)
{
    if (notification.kind == Notification::Kind::DeviceLost) {
        // Only the loss of the current device, while open, closes the component. Any other loss
        // report is neither handled nor counted.
        if (notification.device == handle_ && Active()) {
            Close();
            throw EACMAudioOutError(SOutputDeviceLost);
        }
        return;
    }
    const bool current = handle_ != platform::audio::NoHandle && notification.device == handle_;
    // A report of an earlier opening finds none of its headers; it lowers the count only while
    // no device is open, and never that of a newer opening.
    if (!current && handle_ != platform::audio::NoHandle)
        return;
    // Only a Done report of the current device reaches BlockDone. Opened and Closed reports, and
    // stale ones while closed, only lower the count.
    if (current && notification.kind == Notification::Kind::Done)
        BlockDone(notification.header);
    // Stops at 0, so stale reports after the next open's reset cannot wrap the count.
    if (queuedBuffers_ > 0)
        --queuedBuffers_;
}

bool TdeCustomAudioOut::Known(const WaveHeader* header) const
{
    return Contains(inUseHeaders_, header) || Contains(pendingHeaders_, header);
}

void TdeCustomAudioOut::BlockDone(WaveHeader* header)
{
    if (!Known(header))
        return;
    {
        // If a handler closes the component, CloseDevice releases the header while the scope keeps
        // its memory. The later ReleaseHeader then finds it unknown and does nothing.
        const ReportScope keepMemory(*this);
        try {
            if (Active())
                DoAudioPlayed(header->data, static_cast<std::int32_t>(header->bufferLength));
        } catch (...) {
            // The block is released and the error rethrown. WndProc's decrement is skipped for
            // this report.
            ReleaseHeader(header);
            throw;
        }
    }
    ReleaseHeader(header);
}

void TdeCustomAudioOut::DoAudioPlayed(const void* audioData, std::int32_t audioDataSize)
{
    Subject().NotifyObservers(&Subject(), audioData, audioDataSize);
    if (onAudioPlayed_)
        onAudioPlayed_(this, audioData, audioDataSize);
}

void TdeCustomAudioOut::ReleaseHeader(WaveHeader* header)
{
    if (!Known(header))
        return;
    // Unprepared before its memory goes back to the pool.
    CheckMMResult<EACMAudioOutError>(service_->OutUnprepareHeader(handle_, header),
                                     SErrorUnpreparingOutputHeader);
    Remove(inUseHeaders_, header);
    Remove(pendingHeaders_, header);
    ReleaseBuffer(header->data);
    ReleaseBuffer(header);
}

void TdeCustomAudioOut::CloseDevice()
{
    CheckMMResult<EACMAudioOutError>(service_->OutReset(handle_), SErrorClosingOutput);
    // After the reset, held blocks are released first, then the sent ones, each from a copy,
    // because ReleaseHeader removes entries from both lists.
    for (const std::vector<WaveHeader*>* list : {&pendingHeaders_, &inUseHeaders_}) {
        const std::vector<WaveHeader*> headers = *list;
        for (auto it = headers.rbegin(); it != headers.rend(); ++it)
            ReleaseHeader(*it);
    }
    CheckMMResult<EACMAudioOutError>(service_->OutClose(handle_), SErrorClosingOutput);
    handle_ = platform::audio::NoHandle;
    paused_ = false;
}

void TdeCustomAudioOut::AbandonDevice() noexcept
{
    if (handle_ != platform::audio::NoHandle) {
        service_->OutReset(handle_);
        // Held-back headers are also in inUseHeaders_, so this loop covers them too.
        for (WaveHeader* header : inUseHeaders_)
            service_->OutUnprepareHeader(handle_, header);
        service_->OutClose(handle_);
        handle_ = platform::audio::NoHandle;
    }
    inUseHeaders_.clear();
    pendingHeaders_.clear();
    paused_ = false;
}

void TdeCustomAudioOut::SetPaused(bool value)
{
    // While closed, paused_ keeps the false value that the close left.
    if (!Active())
        return;
    if (value)
        CheckMMResult<EACMAudioOutError>(service_->OutPause(handle_), SErrorPausingOutput);
    else
        CheckMMResult<EACMAudioOutError>(service_->OutRestart(handle_), SErrorRestartingOutput);
    // Set only after the service call succeeded.
    paused_ = value;
}
