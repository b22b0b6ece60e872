/*
 * Wraps one codec-service conversion stream with a growing input buffer and a fixed output buffer.
 * Open creates the stream. Each Convert appends input and prepares the header once there is enough
 * data for one output block. It then converts and shifts the unconsumed bytes to the front.
 * ResetBuffers unprepares the header before resetting the codec and freeing both buffers, which
 * returns the stage to the unprepared state; Close does the same and also drops the stream.
 */
#include "deaudio/TMiniConvertor.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deResultCheck.h"

#include <cstring>

namespace codecs = platform::codecs;

TMiniConvertor::TMiniConvertor(const TdeWaveFormat& source, const TdeWaveFormat& destination)
    : source_(source),
      destination_(destination)
{
}

TMiniConvertor::~TMiniConvertor()
{
    if (open_)
        Close();
}

void TMiniConvertor::Open(bool realTime)
{
    if (open_)
        throw EACMError(SCannotPerformWhileActive);
    // The stream is opened into a local variable, so a failed open leaves stream_ and open_
    // unchanged.
    std::unique_ptr<codecs::ConversionStream> stream;
    CheckMMResult<EACMConversionError>(
        codecs::OpenStream(stream, {source_.WaveFormatEx(), TdeWaveFormat::BufferSize},
                           {destination_.WaveFormatEx(), TdeWaveFormat::BufferSize},
                           realTime ? 0 : codecs::open_flags::NonRealTime));
    stream_ = std::move(stream);
    open_ = true;
    ResetBuffers();
}

std::int32_t TMiniConvertor::Convert(const void* data, std::int32_t size, std::uint32_t flags)
{
    if (!open_)
        throw EACMConversionError(SCannotPerformWhileNotActive);
    const auto count = static_cast<std::uint32_t>(size);
    // While unprepared, the buffer grows to twice what it must hold. For example, 100 held bytes
    // plus 300 new bytes need 400, so the buffer grows to 800.
    if (input_.size() < std::size_t(held_) + count) {
        // A prepared header points into input_. Resizing could move that memory, so a prepared
        // stage raises an error instead.
        if (IsPrepared())
            throw EACMConversionError(SAudioTooLargeForConversionBuffer);
        input_.resize(2 * std::size_t(held_) + 2 * std::size_t(count));
    }
    if (count > 0)
        std::memcpy(input_.data() + held_, data, count);
    held_ += count;

    // When there is still too little input for a block, the data stays held and the call reports
    // no output.
    if (!IsPrepared() && !Prepare())
        return 0;
    // With less than one block held, conversion runs only when the End flag asks for a flush.
    if (stream_->OutputSize(held_) == 0 && !(flags & codecs::convert_flags::End))
        return 0;
    header_.sourceLength = held_;
    header_.destinationLengthUsed = 0;
    CheckMMResult<EACMConversionError>(stream_->Convert(header_, flags));
    const std::uint32_t used = header_.sourceLengthUsed;
    // The unconsumed bytes move to the front, so the next call appends right after them.
    std::memmove(input_.data(), input_.data() + used, held_ - used);
    held_ -= used;
    return static_cast<std::int32_t>(header_.destinationLengthUsed);
}

bool TMiniConvertor::Prepare()
{
    if (stream_->OutputSize(held_) == 0)
        return false;
    // The capacity becomes three times the held input; for example, 4096 held bytes give 12288.
    // The output buffer is sized for a full input buffer.
    input_.resize(3 * std::size_t(held_));
    const auto capacity = static_cast<std::uint32_t>(input_.size());
    output_.assign(stream_->OutputSize(capacity), 0);
    header_ = {};
    header_.source = input_.data();
    header_.sourceLength = capacity;
    header_.destination = output_.data();
    header_.destinationLength = static_cast<std::uint32_t>(output_.size());
    try {
        CheckMMResult<EACMConversionError>(stream_->Prepare(header_));
    } catch (...) {
        // The header's status never became prepared, so the next Convert tries Prepare again.
        output_ = {};
        throw;
    }
    return true;
}

void TMiniConvertor::ResetBuffers()
{
    // Unprepare must come before the buffers the header points into are freed.
    if (IsPrepared())
        stream_->Unprepare(header_);
    // The stream is null when ResetBuffers is called on a stage that was never opened.
    if (stream_)
        stream_->Reset();
    header_ = {};
    held_ = 0;
    input_ = {};
    output_ = {};
}

void TMiniConvertor::Close()
{
    ResetBuffers();
    stream_.reset();
    open_ = false;
}
