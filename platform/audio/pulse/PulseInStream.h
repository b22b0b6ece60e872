#pragma once

#include "platform/audio/pulse/PulseStream.h"

#include <deque>

namespace platform::audio {

// A recording stream: fills the queued buffers in order with what the device records and reports
// each one done when full. Connected to the server at the first start, with transfers of one
// buffer's length, so that each buffer arrives in one piece and on time.
class PulseInStream : public PulseStream {
public:
    using PulseStream::PulseStream;

    // Lock held, for all of these.
    std::uint32_t Open(std::string device, const WaveFormatRecord& format);
    void Queue(WaveHeader& header);
    std::uint32_t Start();
    void Reset();
    std::uint32_t Close();
    std::uint64_t Overruns() const { return overruns_; }

private:
    static void Readable(pa_stream* stream, std::size_t bytes, void* userdata);
    // Hands recorded bytes to the queued buffers; what finds no buffer is dropped and counted.
    void Deliver(const std::uint8_t* data, std::size_t size);

    std::deque<WaveHeader*> queue_;
    bool running_ = false;
    std::uint64_t overruns_ = 0;
};

}  // namespace platform::audio
