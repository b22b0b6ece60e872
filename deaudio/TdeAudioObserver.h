#pragma once

#include "deaudio/IdeAudioInterfaces.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

// The helper through which a component receives buffers from the subject component it observes.
// The owner creates and frees it; destroying it detaches it from its source.
class TdeAudioObserver : public QObject, public IdeAudioObserver {
public:
    using DataHandler =
        std::function<void(IdeAudioSubject* sender, const void* audioData, std::int32_t size)>;

    // The owner must be given (a precondition).
    explicit TdeAudioObserver(QObject* owner);
    ~TdeAudioObserver() override;

    QObject* AudioSource() const { return audioSource_; }
    // Detaches from the current source and attaches to the new one (none allowed). Raises
    // EACMError, leaving the old source attached, when the new one is the owner ("Component cannot
    // observe itself.") or is not an audio subject ("The selected component is not an audio
    // subject."). Setting the same source again moves this observer to the end of its list.
    void SetAudioSource(QObject* source);

    void SetDataHandler(DataHandler handler) { dataHandler_ = std::move(handler); }
    void ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                      std::int32_t audioDataSize) override;

    QObject* Owner() const { return owner_; }

    IdeAudioObserver* QueryAudioObserver() override { return this; }
    IdeAudioSubject* QueryAudioSubject() override { return AudioSubjectOf(owner_); }

private:
    // The source is being destroyed: forget it without calling into it.
    void SourceDestroyed();

    QObject* audioSource_ = nullptr;
    QMetaObject::Connection sourceDestroyed_;
    DataHandler dataHandler_;
    QObject* owner_;
};
