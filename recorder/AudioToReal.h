#pragma once

#include "deaudio/TdeAudioObserver.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Turns the 16-bit PCM buffers of the audio subject it observes into real samples, one output
// pin per channel: pin 0 the first (left) channel, pin 1 the second. A sample keeps its value
// (-32768 .. 32767). A mono source feeds pin 0 only.
//
// Thread: the thread that delivers the source's buffers; the pins are called inside its emitting
// call, pin 0 first, with samples that are valid during the call only.
class AudioToReal : public QObject, public IdeAudioInterfaces {
public:
    using Pin = std::function<void(std::span<const float> samples)>;
    static constexpr int PinCount = 2;

    explicit AudioToReal(QObject* owner);

    // The observed subject, which emits 16-bit PCM (a precondition checked per buffer). Raises
    // as TdeAudioObserver::SetAudioSource does.
    QObject* AudioSource() const { return observer_.AudioSource(); }
    void SetAudioSource(QObject* source) { observer_.SetAudioSource(source); }

    // Connects an output pin (0 or 1) to its consumer; none disconnects it.
    void ConnectPin(int pin, Pin consumer);

    IdeAudioObserver* QueryAudioObserver() override { return &observer_; }

private:
    void ReceiveAudio(IdeAudioSubject* sender, const void* audioData, std::int32_t audioDataSize);

    TdeAudioObserver observer_;
    std::array<Pin, PinCount> pins_;
    std::vector<float> samples_;  // one channel at a time; grows to fit, never shrinks
};
