#pragma once

#include "deaudio/TdeWaveFormat.h"
#include "platform/codecs/CodecService.h"

#include <cstdint>
#include <memory>
#include <vector>

// One stage of a conversion chain: a codec-service stream from one format to the next, with an
// input buffer that keeps what the codec has not consumed yet and an output buffer for each
// result. Until it has seen enough input for one output block the stage is unprepared; it then
// fixes its buffers (input: three times what it held then; output: what the codec needs for
// that) until ResetBuffers or Close.
class TMiniConvertor {
public:
    TMiniConvertor(const TdeWaveFormat& source, const TdeWaveFormat& destination);
    ~TMiniConvertor();
    TMiniConvertor(const TMiniConvertor&) = delete;
    TMiniConvertor& operator=(const TMiniConvertor&) = delete;

    // Opens the codec stream. Raises EACMError "Cannot perform this action while active." when
    // open, EACMConversionError with the service's text when the conversion is impossible.
    void Open(bool realTime);
    // Appends the data to the held input and converts what it can with the codec-service flags;
    // returns the bytes now in OutputBuffer() (0 while the held input is less than one block,
    // unless the End flag asks a prepared stage to flush what it holds).
    // Raises EACMConversionError "Cannot perform this action while not active." when closed,
    // "Audio is too large to fit into conversion buffer" when a prepared stage cannot hold the
    // data, or the service's text for a failed conversion; the held input then stays.
    std::int32_t Convert(const void* data, std::int32_t size, std::uint32_t flags);
    // Forgets the held input and the codec's own state, and frees both buffers.
    void ResetBuffers();
    void Close();

    bool IsOpen() const { return open_; }
    bool IsPrepared() const
    {
        return (header_.status & platform::codecs::StreamHeader::Prepared) != 0;
    }
    // The result of the last Convert; valid until the next Convert, ResetBuffers or Close.
    const std::uint8_t* OutputBuffer() const { return output_.data(); }
    std::int32_t HeldBytes() const { return static_cast<std::int32_t>(held_); }
    std::int64_t InputCapacity() const { return static_cast<std::int64_t>(input_.size()); }

private:
    // False when the held input is too little for one output block.
    bool Prepare();

    std::vector<std::uint8_t> output_;
    TdeWaveFormat source_;
    TdeWaveFormat destination_;
    bool open_ = false;
    std::vector<std::uint8_t> input_;  // its size is the capacity
    std::uint32_t held_ = 0;
    platform::codecs::StreamHeader header_;
    std::unique_ptr<platform::codecs::ConversionStream> stream_;
};
