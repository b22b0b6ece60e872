#pragma once

#include "platform/audio/pulse/PulseStream.h"

#include <deque>

namespace platform::audio {

// A recording stream: fills the queued buffers in order with what the device records and reports
// each one done when full. Connected to the server at the first start, with transfers of one
// buffer's length, so that each buffer arrives in one piece and on time. A mapped stream records
// the PCM the codec service suggests and fills the buffers with it converted, on the loop thread.
class PulseInStream : public PulseStream {
public:
    using PulseStream::PulseStream;

    // Lock held, for all of these.
    std::uint32_t Open(std::string device, const WaveFormatRecord& format, bool mapped);
    void Queue(WaveHeader& header);
    std::uint32_t Start();
    // Converted streams first finish what the codec holds, into the buffers.
    void Reset();
    std::uint32_t Close();
    std::uint64_t Overruns() const { return overruns_; }

private:
    static void Readable(pa_stream* stream, std::size_t bytes, void* userdata);
    // Hands one transfer (null data: a hole, silence) to the queued buffers, converted for a
    // mapped stream; what finds no buffer is dropped and counted.
    void Record(const std::uint8_t* data, std::size_t size);
    // Fills the queued buffers with `size` bytes (null data: silence); false when some found no
    // buffer.
    bool Deliver(const std::uint8_t* data, std::size_t size);

    std::deque<WaveHeader*> queue_;
    std::uint32_t bytesPerSecond_ = 0;  // of the buffers' format, as its record says
    bool running_ = false;
    std::uint64_t overruns_ = 0;
};

}  // namespace platform::audio
