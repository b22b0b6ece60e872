#pragma once

#include "deaudio/TMiniConvertor.h"
#include "deaudio/TdeAudioObserver.h"
#include "deaudio/TdeAudioSubject.h"
#include "deaudio/TdeWaveFormat.h"
#include "deaudio/deAudioEvents.h"

#include <QObject>

#include <memory>
#include <vector>

namespace platform {
class Stream;
}

// Converts audio from FormatIn to FormatOut with the codec service. When no single codec does it,
// the chain goes through the PCM forms the service suggests: source, the source's PCM, the
// destination's PCM, destination; at most three stages, an intermediate equal to a neighbour
// left out.
//
// As an observer it converts each block its AudioSource delivers (a block in another format than
// FormatIn, to the last byte of the 512-byte buffer, first rebuilds the chain for that format);
// as a subject it hands each converted block to its observers and then to OnAudioConverted.
// ConvertStream converts a whole stream in reads of two seconds of input (see ReadBytesPerSecond).
//
// Converted blocks live in the last stage's buffer: valid during the events and until the next
// conversion, ResetStages or Close.
// Thread: one thread, the owner's; events run on it, inside the call that converts.
class TdeAudioConvertor : public QObject, public IdeAudioInterfaces {
public:
    explicit TdeAudioConvertor(QObject* owner = nullptr);
    ~TdeAudioConvertor() override;

    bool Active() const { return active_; }
    // Opens or closes; writing the current value does nothing.
    void SetActive(bool value);
    // Builds the chain and opens every stage. Raises EACMConversionError "Cannot perform this
    // action while active." when active, "Conversion not possible." when no chain of three stages
    // exists, or the service's text; the component then stays inactive.
    void Open();
    // Raises EACMConversionError "Cannot perform this action while not active." when inactive.
    void Close();
    // Converts one block (need not be whole codec blocks: a remainder waits for the next one) and
    // delivers the result, if any. Requires Active.
    void ConvertBuffer(const void* audioData, std::int32_t audioDataSize);
    // Ends the stream: converts what the stages still hold back (a partial codec block, an
    // encoder's delay) as the last data and delivers the result, if any. A live source that
    // converts block by block calls it once when its data ends; without it that tail is lost.
    // The next ConvertBuffer starts a new stream. Requires Active.
    void ConvertEnd();
    // Converts the rest of `source` (from its position to its end) and delivers each converted
    // block; OnAudioConverted may set Abort to stop after the current block.
    // OnAudioStreamConverted fires at the end, also when the conversion fails. Requires Active.
    void ConvertStream(platform::Stream& source);
    // Forgets what every stage holds. Requires Active.
    void ResetStages();

    QObject* AudioSource() const { return observer_.AudioSource(); }
    void SetAudioSource(QObject* source) { observer_.SetAudioSource(source); }
    // Written while active, a format takes effect at the next Open.
    TdeWaveFormat& FormatIn() { return formatIn_; }
    void SetFormatIn(const TdeWaveFormat& format) { formatIn_.Assign(format); }
    TdeWaveFormat& FormatOut() { return formatOut_; }
    void SetFormatOut(const TdeWaveFormat& format) { formatOut_.Assign(format); }
    // Raises EACMConversionError "Cannot perform this action while active." when active.
    bool RequestRealTime() const { return requestRealTime_; }
    void SetRequestRealTime(bool value);
    // Kept for stored forms: codecs here cannot disturb the caller's floating-point state, so
    // nothing depends on it.
    bool Set8087FPUFlag() const { return set8087FPUFlag_; }
    void SetSet8087FPUFlag(bool value) { set8087FPUFlag_ = value; }
    // When set, each converted block is also written to it (not owned).
    platform::Stream* OutputStream() const { return outputStream_; }
    void SetOutputStream(platform::Stream* stream) { outputStream_ = stream; }

    // The last converted block; none (and 0) when the last step produced nothing.
    const void* OutputData() const { return outputData_; }
    std::int32_t OutputDataSize() const { return outputDataSize_; }

    // The chain of the last build: its formats, source first, and its stages.
    int ChainFormatCount() const { return static_cast<int>(chainFormats_.size()); }
    const TdeWaveFormat& ChainFormat(int index) const { return *chainFormats_.at(index); }
    int StageCount() const { return static_cast<int>(stages_.size()); }
    const TMiniConvertor& Stage(int index) const { return *stages_.at(index); }

    const TAbortableBufferEvent& OnAudioConverted() const { return onAudioConverted_; }
    void SetOnAudioConverted(TAbortableBufferEvent handler)
    {
        onAudioConverted_ = std::move(handler);
    }
    const TNotifyEvent& OnAudioStreamConverted() const { return onAudioStreamConverted_; }
    void SetOnAudioStreamConverted(TNotifyEvent handler)
    {
        onAudioStreamConverted_ = std::move(handler);
    }
    // Offered the failures of this component's own observers.
    const TObserverErrorEvent& OnObserverError() const { return onObserverError_; }
    void SetOnObserverError(TObserverErrorEvent handler) { onObserverError_ = std::move(handler); }

    IdeAudioSubject* QueryAudioSubject() override { return &subject_; }
    IdeAudioObserver* QueryAudioObserver() override { return &observer_; }

protected:
    // The observer side: a block from the source, in the source's format.
    virtual void ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                              std::int32_t audioDataSize);
    virtual void DoObserverError(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                 platform::Exception& error, bool& raiseException);

private:
    void RequireActive() const;
    void BuildChain();
    void FreeChain();
    // Passes a block through the stages and delivers what comes out.
    void ConvertAndDeliver(const void* audioData, std::int32_t audioDataSize, std::uint32_t flags);

    bool abort_ = false;
    bool active_ = false;
    TdeWaveFormat formatIn_;
    TdeWaveFormat formatOut_;
    TdeAudioSubject subject_{this, &formatOut_};
    TdeAudioObserver observer_{this};
    const void* outputData_ = nullptr;
    std::int32_t outputDataSize_ = 0;
    std::vector<std::unique_ptr<TdeWaveFormat>> chainFormats_;
    std::vector<std::unique_ptr<TMiniConvertor>> stages_;
    TAbortableBufferEvent onAudioConverted_;
    TNotifyEvent onAudioStreamConverted_;
    TObserverErrorEvent onObserverError_;
    platform::Stream* outputStream_ = nullptr;
    bool requestRealTime_ = false;
    bool set8087FPUFlag_ = true;
};
