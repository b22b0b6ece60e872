#include "deaudio/TdeAudioControlSource.h"

#include "platform/system/Exception.h"

#include <QtEndian>

#include <algorithm>

namespace {

// 48 kHz 16-bit stereo PCM, over the default of TdeWaveFormat::Reset.
void SetOutputFormat(TdeWaveFormat& format)
{
    format.Reset();
    format.SetBitsPerSample(16);
    format.SetChannels(2);
    format.SetSamplesPerSec(48000);
    format.SetAvgBytesPerSec(192000);
    format.SetBlockAlign(4);
}

constexpr std::int32_t FrameBytes = 4;

// Copies one channel of interleaved 16-bit stereo (`first`: the channel's first sample) into
// `samples` and returns its peak magnitude. The magnitude is taken in 16 bits without a branch, as
// (s + m) xor m with m the sign; for -32768 it wraps to -32768, which never raises the peak.
std::int16_t SplitChannel(const std::uint8_t* first, std::int32_t frames, std::int16_t* samples)
{
    std::int16_t peak = 0;
    for (std::int32_t i = 0; i < frames; ++i) {
        const auto sample = qFromLittleEndian<std::int16_t>(first + FrameBytes * i);
        samples[i] = sample;
        const auto sign = static_cast<std::int16_t>(sample >> 15);
        const auto magnitude = static_cast<std::int16_t>((sample + sign) ^ sign);
        peak = std::max(peak, magnitude);
    }
    return peak;
}

}  // namespace

TdeAudioControlSource::TdeAudioControlSource(QObject* owner) : QObject(owner)
{
    SetOutputFormat(convertor_.FormatOut());
    convertor_.SetRequestRealTime(false);
    observer_.SetDataHandler([this](IdeAudioSubject* sender, const void* data, std::int32_t size) {
        ReceiveAudio(sender, data, size);
    });
    subject_.SetOnObserverError(
        [this](IdeAudioSubject* sender, IdeAudioObserver* observer, platform::Exception& error,
               bool& raiseException) { DoObserverError(sender, observer, error, raiseException); });
}

void TdeAudioControlSource::ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                                         std::int32_t audioDataSize)
{
    convertor_.SetActive(false);
    convertor_.SetFormatIn(sender->GetFormat());
    SetOutputFormat(convertor_.FormatOut());
    convertor_.SetActive(true);
    convertor_.ConvertBuffer(audioData, audioDataSize);
    Split(convertor_.OutputData(), convertor_.OutputDataSize());
    DataChanged();
}

void TdeAudioControlSource::Split(const void* data, std::int32_t size)
{
    PLATFORM_ASSERT(size >= 0);
    frameCount_ = size / FrameBytes;
    if (frameCount_ > capacity_) {
        capacity_ = frameCount_;
        left_ = std::make_unique_for_overwrite<std::int16_t[]>(Frames());
        right_ = std::make_unique_for_overwrite<std::int16_t[]>(Frames());
    }
    if (frameCount_ == 0) {
        // The block may be none.
        leftPeak_ = rightPeak_ = 0;
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    leftPeak_ = SplitChannel(bytes, frameCount_, left_.get());
    rightPeak_ = SplitChannel(bytes + 2, frameCount_, right_.get());
}

void TdeAudioControlSource::DataChanged()
{
    subject_.NotifyObservers(&subject_, convertor_.OutputData(), convertor_.OutputDataSize());
    if (onDataChanged_)
        onDataChanged_(this);
}

void TdeAudioControlSource::DoObserverError(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                            platform::Exception& error, bool& raiseException)
{
    if (onObserverError_)
        onObserverError_(sender, observer, error, raiseException);
}
