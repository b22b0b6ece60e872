#pragma once

#include <cstdint>

class QObject;
class TdeWaveFormat;
class IdeAudioSubject;
class IdeAudioObserver;

// How a component, or one of its helper objects, tells which audio-chain interfaces it implements.
// A helper answers for its own interface first and then for its owner component's, so that any
// interface of the emitting component can be reached from the Sender an observer receives.
// The interfaces are not reference-counted: each belongs to a helper that lives exactly as long as
// its owner component.
class IdeAudioInterfaces {
public:
    virtual IdeAudioSubject* QueryAudioSubject() { return nullptr; }
    virtual IdeAudioObserver* QueryAudioObserver() { return nullptr; }

protected:
    ~IdeAudioInterfaces() = default;
};

// Produces buffers: hands each one to every attached observer, in attach order.
class IdeAudioSubject : public IdeAudioInterfaces {
public:
    virtual void Attach(IdeAudioObserver* observer) = 0;
    virtual void Detach(IdeAudioObserver* observer) = 0;
    // The format of the data the subject emits.
    virtual TdeWaveFormat& GetFormat() = 0;

protected:
    ~IdeAudioSubject() = default;
};

// Consumes buffers. AudioData belongs to the subject and is valid only during the call.
class IdeAudioObserver : public IdeAudioInterfaces {
public:
    virtual void ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                              std::int32_t audioDataSize) = 0;

protected:
    ~IdeAudioObserver() = default;
};

// The chain interfaces a component declares, or none when it takes no part in the chain.
IdeAudioInterfaces* AudioInterfacesOf(QObject* component);
IdeAudioSubject* AudioSubjectOf(QObject* component);
IdeAudioObserver* AudioObserverOf(QObject* component);
