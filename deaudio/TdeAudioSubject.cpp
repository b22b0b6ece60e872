/*
 * Keeps an unowned list of observer pointers and hands each emitted buffer to them in attach
 * order, on the emitting thread, with no locking.
 */
#include "deaudio/TdeAudioSubject.h"

#include "platform/system/Exception.h"

#include <algorithm>

TdeAudioSubject::TdeAudioSubject(QObject* owner, TdeWaveFormat* format)
    : format_(format),
      owner_(owner)
{
    PLATFORM_ASSERT(owner != nullptr);
    PLATFORM_ASSERT(format != nullptr);
}

void TdeAudioSubject::Attach(IdeAudioObserver* observer)
{
    // Duplicates are kept, so an observer attached twice is called twice per buffer and needs two
    // Detach calls.
    observers_.push_back(observer);
}

void TdeAudioSubject::Detach(IdeAudioObserver* observer)
{
    if (const auto it = std::find(observers_.begin(), observers_.end(), observer);
        it != observers_.end())
        observers_.erase(it);
}

void TdeAudioSubject::NotifyObservers(IdeAudioSubject* sender, const void* audioData,
                                      std::int32_t audioDataSize)
{
    std::size_t i = 0;
    while (i < observers_.size()) {
        IdeAudioObserver* const observer = observers_[i];
        try {
            observer->ReceiveAudio(sender, audioData, audioDataSize);
        } catch (platform::Exception& error) {
            // Each failure starts from the default of raising; the handler may clear the flag to
            // let the pass go on.
            bool raiseException = raiseByDefault_;
            if (onObserverError_) {
                // The handler gets whichever observer now sits at i, or the one that was called
                // when the list has shrunk below i.
                IdeAudioObserver* const failed = i < observers_.size() ? observers_[i] : observer;
                onObserverError_(this, failed, error, raiseException);
            }
            if (raiseException)
                throw;
        }
        // When the list changed at or before i, the observer that moved into i is the next one.
        if (i < observers_.size() && observers_[i] == observer)
            ++i;
    }
}
