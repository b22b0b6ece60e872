/*
 * Connects a component to the subject it observes. SetAudioSource checks the new source, detaches
 * from the old one and attaches to the new one. It also watches the source's destroyed signal, so
 * a source that goes away is forgotten without any call into it.
 */
#include "deaudio/TdeAudioObserver.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"

TdeAudioObserver::TdeAudioObserver(QObject* owner) : owner_(owner)
{
    PLATFORM_ASSERT(owner != nullptr);
}

TdeAudioObserver::~TdeAudioObserver()
{
    SetAudioSource(nullptr);
}

void TdeAudioObserver::SetAudioSource(QObject* source)
{
    if (source == owner_)
        throw EACMError(SComponentCannotObserveItself);
    IdeAudioSubject* const newSubject = AudioSubjectOf(source);
    if (source != nullptr && newSubject == nullptr)
        throw EACMError(SNotAnAudioSubject);

    if (audioSource_ != nullptr) {
        QObject::disconnect(sourceDestroyed_);
        if (IdeAudioSubject* const oldSubject = AudioSubjectOf(audioSource_))
            oldSubject->Detach(this);
    }
    audioSource_ = source;
    if (source != nullptr) {
        // The connection is kept, so that changing the source or losing it drops exactly this one.
        sourceDestroyed_ =
            QObject::connect(source, &QObject::destroyed, this, [this] { SourceDestroyed(); });
        newSubject->Attach(this);
    }
}

void TdeAudioObserver::ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                                    std::int32_t audioDataSize)
{
    if (dataHandler_)
        dataHandler_(sender, audioData, audioDataSize);
}

void TdeAudioObserver::SourceDestroyed()
{
    QObject::disconnect(sourceDestroyed_);
    audioSource_ = nullptr;
}
