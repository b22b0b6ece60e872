/*
 * Converts audio through a chain of codec stages that leads from FormatIn to FormatOut. Blocks
 * enter three ways: ConvertBuffer and ConvertEnd for blocks the caller feeds, ConvertStream for a
 * whole stream, and ReceiveAudio for blocks of the observed subject. Open builds the chain and
 * opens each stage, and Close closes the stages and frees the chain, so active_ goes together with
 * a built, open chain. Every path runs through ConvertAndDeliver, which passes a block stage by
 * stage, records the last output, writes it to OutputStream and hands it to the observers and
 * OnAudioConverted.
 */
#include "deaudio/TdeAudioConvertor.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deCodecQueries.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deReadRate.h"
#include "platform/codecs/CodecService.h"
#include "platform/system/Stream.h"

#include <algorithm>

namespace convert_flags = platform::codecs::convert_flags;

TdeAudioConvertor::TdeAudioConvertor(QObject* owner) : QObject(owner)
{
    observer_.SetDataHandler([this](IdeAudioSubject* sender, const void* data, std::int32_t size) {
        ReceiveAudio(sender, data, size);
    });
    subject_.SetOnObserverError(
        [this](IdeAudioSubject* sender, IdeAudioObserver* observer, platform::Exception& error,
               bool& raiseException) { DoObserverError(sender, observer, error, raiseException); });
}

TdeAudioConvertor::~TdeAudioConvertor()
{
    // SetActive(false) closes an open chain; FreeChain then also drops formats and stages that a
    // failed Open left built, because Open does not free them itself.
    SetActive(false);
    FreeChain();
}

void TdeAudioConvertor::SetActive(bool value)
{
    // Writing the current value returns here, so SetActive(false) on an inactive component never
    // reaches the error that Close raises.
    if (value == active_)
        return;
    if (value)
        Open();
    else
        Close();
}

void TdeAudioConvertor::SetRequestRealTime(bool value)
{
    if (active_)
        throw EACMConversionError(SCannotPerformWhileActive);
    requestRealTime_ = value;
}

void TdeAudioConvertor::RequireActive() const
{
    if (!active_)
        throw EACMConversionError(SCannotPerformWhileNotActive);
}

void TdeAudioConvertor::Open()
{
    if (active_)
        throw EACMConversionError(SCannotPerformWhileActive);
    BuildChain();
    // If a stage fails to open, the stages already open are closed before the error goes on, and
    // active_ stays false; the built chain remains until the next build or destruction.
    try {
        for (const auto& stage : stages_)
            stage->Open(requestRealTime_);
    } catch (...) {
        for (const auto& stage : stages_)
            if (stage->IsOpen())
                stage->Close();
        throw;
    }
    active_ = true;
}

void TdeAudioConvertor::Close()
{
    RequireActive();
    active_ = false;
    // OutputData points into the last stage's buffer, which FreeChain releases below, so it is
    // cleared first.
    outputData_ = nullptr;
    outputDataSize_ = 0;
    for (const auto& stage : stages_)
        stage->Close();
    FreeChain();
}

void TdeAudioConvertor::FreeChain()
{
    stages_.clear();
    chainFormats_.clear();
}

void TdeAudioConvertor::BuildChain()
{
    // A rebuild starts from nothing, so no format or stage of an earlier chain survives into the
    // new one.
    FreeChain();
    const bool realTime = requestRealTime_;
    const TdeWaveFormat& source = formatIn_;
    const TdeWaveFormat& destination = formatOut_;
    auto add = [this](const TdeWaveFormat& format) {
        chainFormats_.push_back(std::make_unique<TdeWaveFormat>(format));
    };

    add(source);
    // With a direct codec the chain is source, destination: one stage. Otherwise it is source,
    // sourcePcm, destination, and when sourcePcm cannot reach the destination, destinationPcm goes
    // between them, which gives three stages.
    if (!CanConvert(source, destination, realTime)) {
        // The source's PCM form ...
        TdeWaveFormat sourcePcm(source);
        sourcePcm.SetFormatTag(TdeWaveFormat::PCM);
        SuggestFormatOfTag(source, sourcePcm);
        if (!CanConvert(source, sourcePcm, realTime))
            RaiseConversionNotPossible(source, sourcePcm);
        // An intermediate equal to a neighbour is skipped, so no stage converts a format into
        // itself.
        if (!sourcePcm.IsEqual(source) && !sourcePcm.IsEqual(destination))
            add(sourcePcm);
        if (!CanConvert(sourcePcm, destination, realTime)) {
            // ... then the PCM form the service proposes for producing the destination.
            TdeWaveFormat destinationPcm(sourcePcm);
            destinationPcm.SetFormatTag(TdeWaveFormat::PCM);
            SuggestFormatOfTag(destination, destinationPcm);
            // Both hops are checked before anything is added, so an impossible chain raises before
            // any stage is made.
            if (!CanConvert(sourcePcm, destinationPcm, realTime))
                RaiseConversionNotPossible(sourcePcm, destinationPcm);
            if (!CanConvert(destinationPcm, destination, realTime))
                RaiseConversionNotPossible(destinationPcm, destination);
            if (!destinationPcm.IsEqual(sourcePcm) && !destinationPcm.IsEqual(destination))
                add(destinationPcm);
        }
    }
    add(destination);
    // There is one stage per adjacent pair of formats: 2 to 4 formats give 1 to 3 stages.
    for (std::size_t i = 0; i + 1 < chainFormats_.size(); ++i)
        stages_.push_back(
            std::make_unique<TMiniConvertor>(*chainFormats_[i], *chainFormats_[i + 1]));
}

void TdeAudioConvertor::ResetStages()
{
    RequireActive();
    for (const auto& stage : stages_)
        stage->ResetBuffers();
}

void TdeAudioConvertor::ConvertBuffer(const void* audioData, std::int32_t audioDataSize)
{
    RequireActive();
    ConvertAndDeliver(audioData, audioDataSize, convert_flags::BlockAlign);
}

void TdeAudioConvertor::ConvertEnd()
{
    RequireActive();
    ConvertAndDeliver(nullptr, 0, convert_flags::End);
}

void TdeAudioConvertor::ConvertAndDeliver(const void* audioData, std::int32_t audioDataSize,
                                          std::uint32_t flags)
{
    // Cleared first, so a stage that raises leaves no stale block behind.
    outputData_ = nullptr;
    outputDataSize_ = 0;
    const void* data = audioData;
    std::int32_t size = audioDataSize;
    const bool end = (flags & convert_flags::End) != 0;
    for (const auto& stage : stages_) {
        // Each stage's output feeds the next. A stage that returns 0 (it holds back a partial
        // block) ends the pass with no output. Under End the later stages still run with no input,
        // so they flush what they hold; with three stages and the first returning 0, stages two
        // and three are still called.
        size = stage->Convert(data, size, flags);
        if (size == 0) {
            data = nullptr;
            // At the end every later stage still flushes what it holds.
            if (end)
                continue;
            break;
        }
        data = stage->OutputBuffer();
    }
    outputData_ = data;
    outputDataSize_ = size;
    if (outputStream_)
        outputStream_->Write(outputData_, outputDataSize_);
    // Only a pass that ends in data reaches the observers and OnAudioConverted.
    if (!outputData_)
        return;
    subject_.NotifyObservers(&subject_, outputData_, outputDataSize_);
    if (onAudioConverted_)
        onAudioConverted_(this, outputData_, outputDataSize_, abort_);
}

void TdeAudioConvertor::ConvertStream(platform::Stream& source)
{
    RequireActive();
    // Each stream starts with empty stages, so a remainder left by an earlier ConvertBuffer does
    // not leak into it.
    ResetStages();
    abort_ = false;
    outputData_ = nullptr;
    outputDataSize_ = 0;
    try {
        const std::int64_t length = source.Size();
        // Two seconds of input per read, the last up to four: the buffer holds four seconds, or
        // the whole source when it is shorter.
        const std::int64_t second = ReadBytesPerSecond(formatIn_);
        const std::int64_t rest = std::max<std::int64_t>(0, length - source.Position());
        // Example: one second of input is 1000 bytes and 9000 bytes remain. The buffer takes 4000
        // bytes. Reads take 2000 (9000 left), 2000 (7000), 2000 (5000), and then the last 3000 at
        // once, since 3000 is not over 4000.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(4 * second, rest)));
        std::uint32_t flags = convert_flags::Start;
        while (!abort_ && source.Position() < length) {
            const std::int64_t remaining = length - source.Position();
            const std::int64_t wanted = std::min<std::int64_t>(
                remaining > 4 * second ? 2 * second : remaining, std::ssize(buffer));
            const std::int64_t count = source.Read(buffer.data(), wanted);
            // A stream that ends before its size (a file cut short meanwhile) ends the
            // conversion instead of being asked again forever.
            if (count <= 0)
                break;
            // The read that reaches the end flushes the codecs, so that nothing they hold back
            // is lost; every other read converts whole blocks.
            flags |= source.Position() >= length ? convert_flags::End : convert_flags::BlockAlign;
            ConvertAndDeliver(buffer.data(), static_cast<std::int32_t>(count), flags);
            // Start goes with the first read only; every later read carries just BlockAlign or
            // End.
            flags = 0;
        }
    } catch (...) {
        // The end event fires on failure too, and then the error goes on to the caller.
        if (onAudioStreamConverted_)
            onAudioStreamConverted_(this);
        throw;
    }
    if (onAudioStreamConverted_)
        onAudioStreamConverted_(this);
}

void TdeAudioConvertor::ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                                     std::int32_t audioDataSize)
{
    // The first block, or a block in a new format, closes the component, adopts the sender's
    // format and reopens, which rebuilds the chain and drops whatever the old stages held.
    if (!active_ || !sender->GetFormat().IsEqual(formatIn_)) {
        SetActive(false);
        formatIn_.Assign(sender->GetFormat());
        SetActive(true);
    }
    ConvertBuffer(audioData, audioDataSize);
}

void TdeAudioConvertor::DoObserverError(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                        platform::Exception& error, bool& raiseException)
{
    if (onObserverError_)
        onObserverError_(sender, observer, error, raiseException);
}
