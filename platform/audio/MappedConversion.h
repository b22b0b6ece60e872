#pragma once

#include "platform/audio/WaveService.h"
#include "platform/codecs/CodecService.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform::audio {

// The codec-service conversion behind a mapped device: a device that records or plays a format
// it does not take natively records or plays the PCM that the codec service suggests for that
// format (16-bit PCM of its rate and channels), and this converts between the two, from the PCM
// when recording, to it when playing.
//
// Bytes go in as they come, in pieces of any size; the conversion consumes whole source blocks,
// and what is left of a block waits for the next piece. All buffers are set up at the open, so
// converting allocates nothing (the codec itself starts afresh after an open, a Reset or Finish).
//
// Thread: one at a time (the backend calls with its lock held).
class MappedConversion {
public:
    enum class Direction { Record, Play };

    // The conversion for `format`; `pcm` receives the PCM format the device then uses, valid as
    // long as the conversion. WaveBadFormat when the codec service cannot convert the format.
    static std::uint32_t Open(const WaveFormatRecord& format, Direction direction,
                              std::unique_ptr<MappedConversion>& conversion, WaveFormatRecord& pcm);
    ~MappedConversion();
    MappedConversion(const MappedConversion&) = delete;
    MappedConversion& operator=(const MappedConversion&) = delete;

    // Converts what fits of `size` bytes at `data` (null: as many bytes of silence, for recording)
    // and returns how many it took; call again with the rest. Output() holds what came out.
    std::size_t Feed(const std::uint8_t* data, std::size_t size);
    // Converts what waits as the end of the stream, padded to a whole block, with everything the
    // codec holds back; Output() holds what came out. The next Feed starts a new stream.
    void Finish();
    // Forgets what waits and what the codec holds back; the next Feed starts a new stream.
    void Reset();

    // The bytes the last Feed or Finish produced, valid until the next call.
    std::span<const std::uint8_t> Output() const { return {destination_.data(), produced_}; }

private:
    MappedConversion() = default;
    void Convert(std::uint32_t flags);

    std::unique_ptr<codecs::ConversionStream> stream_;
    std::vector<std::uint8_t> pcmRecord_;
    std::vector<std::uint8_t> source_;  // what waits for conversion, then room for more
    std::vector<std::uint8_t> destination_;
    codecs::StreamHeader header_;  // prepared over both buffers for the conversion's life
    std::size_t waiting_ = 0;      // bytes at the start of source_
    std::size_t produced_ = 0;
    bool started_ = false;  // the codec has had data since the open or the last reset
};

}  // namespace platform::audio
