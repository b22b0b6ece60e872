#pragma once

#include "deaudio/IdeAudioInterfaces.h"
#include "deaudio/deAudioEvents.h"

#include <QObject>

#include <vector>

// The helper through which a component emits buffers. The owner creates and frees it and keeps
// the format it is given alive for as long as the helper.
// Thread: everything runs on the thread that emits; nothing is locked, and attaching or detaching
// from another thread during a pass is not supported.
class TdeAudioSubject : public QObject, public IdeAudioSubject {
public:
    // Both must be given (a precondition).
    TdeAudioSubject(QObject* owner, TdeWaveFormat* format);

    void Attach(IdeAudioObserver* observer) override;
    // Removes the first entry of the observer; nothing when it is not attached.
    void Detach(IdeAudioObserver* observer) override;
    TdeWaveFormat& GetFormat() override { return *format_; }

    // Hands one buffer to every observer. The count is read again on every step, so an observer
    // attached during the pass is called in it, and one that detaches itself does not make the
    // next one be skipped. An observer's Exception is offered to OnObserverError; unless that
    // clears RaiseException it ends the pass and reaches the caller.
    void NotifyObservers(IdeAudioSubject* sender, const void* audioData,
                         std::int32_t audioDataSize);

    const TObserverErrorEvent& OnObserverError() const { return onObserverError_; }
    void SetOnObserverError(TObserverErrorEvent handler) { onObserverError_ = std::move(handler); }

    QObject* Owner() const { return owner_; }
    int ObserverCount() const { return static_cast<int>(observers_.size()); }

    IdeAudioSubject* QueryAudioSubject() override { return this; }
    IdeAudioObserver* QueryAudioObserver() override { return AudioObserverOf(owner_); }

private:
    const bool raiseByDefault_ = true;
    TdeWaveFormat* format_;
    std::vector<IdeAudioObserver*> observers_;
    TObserverErrorEvent onObserverError_;
    QObject* owner_;
};
