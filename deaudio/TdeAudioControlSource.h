#pragma once

#include "deaudio/TdeAudioConvertor.h"
#include "deaudio/TdeAudioObserver.h"
#include "deaudio/TdeAudioSubject.h"
#include "deaudio/deAudioEvents.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <span>

// Levels and waveform of whatever an audio subject emits (the wave input, the wave output or a
// conversion engine): each buffer is converted to 16-bit stereo PCM at 48 kHz, split into a left
// and a right array of samples, and measured for the peak magnitude of each channel.
//
// The private conversion engine is built afresh from the sender's format for every buffer, so no
// conversion state carries over from one buffer to the next: a resampler starts without history,
// and a codec block split across two buffers is not joined.
//
// As a subject it hands the converted block (48 kHz 16-bit stereo) to its observers, then raises
// OnDataChanged; both once per received buffer, also when the conversion yielded nothing (the
// block is then none with size 0).
//
// A buffer the engine cannot convert raises out of the receiving step, to the sender's
// OnObserverError (see TdeAudioSubject::NotifyObservers); the arrays, counts and peaks keep the
// previous buffer's values and OnDataChanged is not raised.
//
// Thread: the thread that delivers the source's buffers (the UI thread for the wave devices);
// the events run on it, inside the source's emitting call.
class TdeAudioControlSource : public QObject, public IdeAudioInterfaces {
public:
    explicit TdeAudioControlSource(QObject* owner = nullptr);

    // The observed subject component. Raises as TdeAudioObserver::SetAudioSource does.
    QObject* AudioSource() const { return observer_.AudioSource(); }
    void SetAudioSource(QObject* source) { observer_.SetAudioSource(source); }

    // The last buffer's channels, FrameCount samples each; valid until the next buffer arrives.
    std::span<const std::int16_t> LeftData() const { return {left_.get(), Frames()}; }
    std::span<const std::int16_t> RightData() const { return {right_.get(), Frames()}; }
    // Peak magnitudes of the last buffer, 0 to 32767. A sample of -32768 leaves the peak as it
    // is: its magnitude, taken in 16 bits, wraps to -32768.
    std::int16_t LeftPeak() const { return leftPeak_; }
    std::int16_t RightPeak() const { return rightPeak_; }
    std::int32_t FrameCount() const { return frameCount_; }

    // Raised once per received buffer, after this component's own observers have had it.
    const TNotifyEvent& OnDataChanged() const { return onDataChanged_; }
    void SetOnDataChanged(TNotifyEvent handler) { onDataChanged_ = std::move(handler); }
    // Offered the failures of this component's own observers.
    const TObserverErrorEvent& OnObserverError() const { return onObserverError_; }
    void SetOnObserverError(TObserverErrorEvent handler) { onObserverError_ = std::move(handler); }

    IdeAudioSubject* QueryAudioSubject() override { return &subject_; }
    IdeAudioObserver* QueryAudioObserver() override { return &observer_; }

protected:
    // Hands the converted block to this component's observers, then raises OnDataChanged.
    virtual void DataChanged();
    virtual void DoObserverError(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                 platform::Exception& error, bool& raiseException);

    // Takes a block of 16-bit stereo PCM (size >= 0; 1 to 3 trailing bytes are ignored) into the
    // arrays, which grow to fit and never shrink, and measures both peaks.
    void Split(const void* data, std::int32_t size);

private:
    // The data handler: converts, splits, and reports one buffer of the observed subject.
    void ReceiveAudio(IdeAudioSubject* sender, const void* audioData, std::int32_t audioDataSize);
    std::size_t Frames() const { return static_cast<std::size_t>(frameCount_); }

    std::unique_ptr<std::int16_t[]> left_;
    std::unique_ptr<std::int16_t[]> right_;
    std::int16_t leftPeak_ = 0;
    std::int16_t rightPeak_ = 0;
    std::int32_t frameCount_ = 0;
    std::int32_t capacity_ = 0;  // samples each array holds
    TdeAudioConvertor convertor_;
    // Its format is the engine's output format.
    TdeAudioSubject subject_{this, &convertor_.FormatOut()};
    TNotifyEvent onDataChanged_;
    TObserverErrorEvent onObserverError_;
    // Last, so that it is destroyed first: it detaches from the source before anything else goes.
    TdeAudioObserver observer_{this};
};
