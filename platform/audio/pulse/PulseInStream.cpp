/*
 * Records from a server source into queued WaveHeaders. Open creates the stream and installs read
 * and overflow callbacks, but the stream connects to the server only at the first Start, with a
 * transfer size taken from the front buffer. Readable, on the loop thread, hands each chunk to
 * Record while running. Record converts through the codec when the stream is mapped, and Deliver
 * fills headers from the front of the queue, reporting each one when it is full. Reset stops and
 * flushes, puts the codec's remainder into the buffers, then reports every queued header; Close
 * refuses while headers are still queued.
 */
#include "platform/audio/pulse/PulseInStream.h"

#include "platform/system/ResultCodes.h"

#include <pulse/timeval.h>

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace mmresult = platform::mmresult;

namespace {

// Transfers between 10 ms and 250 ms of audio: short enough for level meters, long enough to
// keep the wake-ups few.
constexpr pa_usec_t ShortestTransfer = 10 * PA_USEC_PER_MSEC;
constexpr pa_usec_t LongestTransfer = 250 * PA_USEC_PER_MSEC;

}  // namespace

std::uint32_t PulseInStream::Open(std::string device, const WaveFormatRecord& format, bool mapped)
{
    SetDevice(std::move(device));
    const std::uint32_t result =
        Create(format, mapped, MappedConversion::Direction::Record, "production");
    if (result != mmresult::NoError)
        return result;
    // Kept for Start, which needs it to turn a converted buffer's length into a recorded-PCM
    // length.
    bytesPerSecond_ = format.avgBytesPerSec;
    pa_stream_set_read_callback(stream_, Readable, this);
    // Counts audio the server dropped because this client fell behind.
    pa_stream_set_overflow_callback(
        stream_,
        [](pa_stream*, void* userdata) { ++static_cast<PulseInStream*>(userdata)->overruns_; },
        this);
    return mmresult::NoError;
}

void PulseInStream::Queue(WaveHeader& header)
{
    queue_.push_back(&header);
}

std::uint32_t PulseInStream::Start()
{
    if (lost_)
        return mmresult::BadDeviceID;
    // The first Start connects the stream; a later Start after a Reset only uncorks it.
    if (pa_stream_get_state(stream_) == PA_STREAM_UNCONNECTED) {
        const std::size_t frame = pa_frame_size(&spec_);
        std::size_t wanted = queue_.empty() ? pa_usec_to_bytes(50 * PA_USEC_PER_MSEC, &spec_)
                                            : queue_.front()->bufferLength;
        // A converted buffer holds as long as the recorded PCM its format's data rate gives.
        if (conversion_ && !queue_.empty() && bytesPerSecond_ > 0)
            wanted =
                std::size_t(std::uint64_t(wanted) * pa_bytes_per_second(&spec_) / bytesPerSecond_);
        // At 44100 Hz, stereo, 16-bit, the range is 1764 to 44100 bytes. A queued 4096-byte buffer
        // gives a fragment of 4096 bytes, and an empty queue gives 50 ms, which is 8820 bytes.
        // Take a mapped buffer of 1000 bytes whose format carries 4000 bytes per second: it
        // becomes 1000*176400/4000 = 44100 bytes.
        std::size_t fragment = std::clamp(wanted, pa_usec_to_bytes(ShortestTransfer, &spec_),
                                          pa_usec_to_bytes(LongestTransfer, &spec_));
        // The fragment is rounded down to whole frames, so 4098 bytes becomes 4096 with 4-byte
        // frames.
        fragment -= fragment % frame;
        pa_buffer_attr attributes;
        // A value of -1 leaves a field at the server's default; only fragsize is chosen here.
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(-1);
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize = static_cast<std::uint32_t>(fragment);
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PlacementFlags());
        if (pa_stream_connect_record(stream_, DeviceName(), &attributes, flags) < 0)
            return LastError();
        const std::uint32_t result = WaitUntilReady();
        if (result != mmresult::NoError)
            return result;
    } else if (Usable()) {
        pa_operation* operation = pa_stream_cork(stream_, 0, nullptr, nullptr);
        if (operation)
            pa_operation_unref(operation);
    }
    running_ = true;
    return mmresult::NoError;
}

void PulseInStream::Readable(pa_stream* stream, std::size_t, void* userdata)
{
    auto* self = static_cast<PulseInStream*>(userdata);
    const void* data;
    std::size_t size;
    // A peek of size 0 leaves nothing to drop, so the loop ends there. A hole comes back as null
    // data with a nonzero size, and Record turns it into silence.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0) {
        if (size == 0)
            break;
        if (self->running_)
            self->Record(static_cast<const std::uint8_t*>(data), size);
        // The chunk is dropped even when the stream is not running, so audio from after a Reset is
        // thrown away.
        pa_stream_drop(stream);
    }
}

void PulseInStream::Record(const std::uint8_t* data, std::size_t size)
{
    bool complete = true;
    if (!conversion_) {
        complete = Deliver(data, size);
    } else {
        while (size > 0) {
            const std::size_t used = conversion_->Feed(data, size);
            const std::span<const std::uint8_t> converted = conversion_->Output();
            // Deliver comes first in this expression, so every converted piece is still delivered
            // after an earlier piece found no buffer.
            complete = Deliver(converted.data(), converted.size()) && complete;
            if (data)
                data += used;
            size -= used;
        }
    }
    // An overrun is counted once per transfer, however many bytes were lost.
    if (!complete)
        ++overruns_;
}

bool PulseInStream::Deliver(const std::uint8_t* data, std::size_t size)
{
    // A hole in the server's record (no data) is silence: 0x80 for 8-bit samples, else 0.
    const int silence = spec_.format == PA_SAMPLE_U8 ? 0x80 : 0;
    while (size > 0) {
        if (queue_.empty())
            return false;
        WaveHeader& header = *queue_.front();
        // Suppose a 4096-byte buffer already holds 3000 bytes and 2000 bytes arrive. The first
        // 1096 bytes complete it and it is reported; the other 904 bytes go to the next buffer.
        const std::size_t room = header.bufferLength - header.bytesRecorded;
        const std::size_t take = std::min(room, size);
        std::uint8_t* target = header.data + header.bytesRecorded;
        if (data) {
            std::memcpy(target, data, take);
            data += take;
        } else {
            std::memset(target, silence, take);
        }
        header.bytesRecorded += static_cast<std::uint32_t>(take);
        size -= take;
        if (header.bytesRecorded == header.bufferLength) {
            // The header is popped before it is reported, because the service must not touch it
            // once it has been reported done.
            queue_.pop_front();
            ReportDone(window_, handle_, header);
        }
    }
    return true;
}

void PulseInStream::Reset()
{
    // This is cleared first, so Readable discards anything that arrives from here on.
    running_ = false;
    if (Usable()) {
        // Stop the transfers, and forget what was recorded and not yet delivered.
        if (pa_operation* operation = pa_stream_cork(stream_, 1, nullptr, nullptr))
            pa_operation_unref(operation);
        if (pa_operation* operation = pa_stream_flush(stream_, nullptr, nullptr))
            pa_operation_unref(operation);
    }
    if (conversion_) {
        // What the codec holds back was recorded before the reset: it goes into the buffers.
        conversion_->Finish();
        const std::span<const std::uint8_t> rest = conversion_->Output();
        if (!Deliver(rest.data(), rest.size()))
            ++overruns_;
    }
    // Headers are reported in queue order, each with whatever bytesRecorded it has reached, even
    // if that is 0.
    for (WaveHeader* header : queue_)
        ReportDone(window_, handle_, *header);
    queue_.clear();
}

std::uint32_t PulseInStream::Close()
{
    if (!queue_.empty())
        return mmresult::WaveStillPlaying;
    Disconnect();
    return mmresult::NoError;
}

}  // namespace platform::audio
