#include "platform/audio/pulse/PulseOutStream.h"

#include "platform/system/ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace mmresult = platform::mmresult;

namespace {

// The server holds up to a second of what was written, so that it asks for more only a few times
// a second; pausing and resetting act at once all the same (the server takes back what the
// device has not played yet).
constexpr pa_usec_t ServerBuffer = 1000 * PA_USEC_PER_MSEC;
constexpr pa_usec_t ShortestCheck = 2 * PA_USEC_PER_MSEC;
constexpr pa_usec_t LongestCheck = 1000 * PA_USEC_PER_MSEC;
// Between two timing reports the played position is worked out from the clock; a report older
// than this is asked for again.
constexpr pa_usec_t TimingLifetime = 1000 * PA_USEC_PER_MSEC;
// How long written blocks wait for more before a server that has not started is started: long
// enough for a burst of queued blocks to arrive.
constexpr pa_usec_t StartDelay = 20 * PA_USEC_PER_MSEC;

}  // namespace

PulseOutStream::~PulseOutStream()
{
    const pulse::Connection::Lock lock(*connection_);
    StopTimer();
}

std::uint32_t PulseOutStream::Open(std::string device, const WaveFormatRecord& format, bool mapped)
{
    SetDevice(std::move(device));
    std::uint32_t result = Create(format, mapped, MappedConversion::Direction::Play, "production");
    if (result != mmresult::NoError)
        return result;
    pa_stream_set_write_callback(stream_, Writable, this);
    pa_stream_set_started_callback(
        stream_,
        [](pa_stream*, void* userdata) {
            auto* self = static_cast<PulseOutStream*>(userdata);
            self->started_ = true;
            self->timingStale_ = true;
            self->CheckPlayed();
        },
        this);
    pa_stream_set_underflow_callback(
        stream_,
        [](pa_stream*, void* userdata) {
            auto* self = static_cast<PulseOutStream*>(userdata);
            self->started_ = false;
            self->timingStale_ = true;
            self->CheckPlayed();
        },
        this);

    pa_buffer_attr attributes;
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(ServerBuffer, &spec_));
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PlacementFlags());
    if (pa_stream_connect_playback(stream_, DeviceName(), &attributes, flags, nullptr, nullptr) < 0)
        return LastError();
    result = WaitUntilReady();
    if (result != mmresult::NoError)
        return result;
    connection_->Complete(pa_stream_update_timing_info(stream_, nullptr, nullptr));
    if (const pa_timing_info* timing = pa_stream_get_timing_info(stream_))
        writeIndex_ = timing->write_index;
    timer_ = pa_context_rttime_new(connection_->Context(), PA_USEC_INVALID, TimerFired, this);
    return mmresult::NoError;
}

void PulseOutStream::Queue(WaveHeader& header)
{
    Block block{&header, header.data, header.bufferLength, 0, 0, {}};
    if (conversion_)
        Decode(block);
    const bool silent = block.length == 0;
    blocks_.push_back(std::move(block));
    Push();
    // Nothing will be written for it: it may be done already.
    if (silent)
        CheckPlayed();
}

void PulseOutStream::Decode(Block& block)
{
    if (!spare_.empty()) {
        block.pcm = std::move(spare_.back());
        spare_.pop_back();
    }
    block.pcm.clear();
    const std::uint8_t* data = block.header->data;
    std::size_t size = block.header->bufferLength;
    while (size > 0) {
        const std::size_t used = conversion_->Feed(data, size);
        const std::span<const std::uint8_t> decoded = conversion_->Output();
        block.pcm.insert(block.pcm.end(), decoded.begin(), decoded.end());
        data += used;
        size -= used;
    }
    block.data = block.pcm.data();
    block.length = static_cast<std::uint32_t>(block.pcm.size());
}

void PulseOutStream::PopFront()
{
    if (conversion_)
        spare_.push_back(std::move(blocks_.front().pcm));
    blocks_.pop_front();
}

bool PulseOutStream::AllTaken() const
{
    return blocks_.empty() || blocks_.back().taken == blocks_.back().length;
}

void PulseOutStream::Writable(pa_stream*, std::size_t, void* userdata)
{
    static_cast<PulseOutStream*>(userdata)->Push();
}

void PulseOutStream::Push()
{
    if (!Usable())
        return;
    std::size_t writable = pa_stream_writable_size(stream_);
    if (writable == std::size_t(-1))
        return;
    writable -= writable % pa_frame_size(&spec_);
    bool wrote = false;
    for (Block& block : blocks_)
        if (!Feed(block, writable, wrote))
            break;
    if (wrote) {
        // A server that has not started waits for its buffer to fill; once the queued blocks
        // stop coming, it is told to start with what it has (see StartIfStalled).
        if (!started_)
            ScheduleCheck(StartDelay);
        CheckPlayed();
    }
}

bool PulseOutStream::Feed(Block& block, std::size_t& writable, bool& wrote)
{
    const std::size_t frame = pa_frame_size(&spec_);
    const auto write = [&](const void* data, std::size_t size) {
        if (size == 0 || size > writable
            || pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return false;
        writable -= size;
        writeIndex_ += std::int64_t(size);
        wrote = true;
        return true;
    };
    const std::uint32_t length = block.length;
    while (true) {
        if (carryLength_ == frame) {
            if (!write(carry_, frame))
                return false;
            carryLength_ = 0;
        }
        if (block.taken == length)
            return true;
        const std::uint8_t* source = block.data + block.taken;
        const std::size_t left = length - block.taken;
        if (carryLength_ > 0 || left < frame) {
            const std::size_t take = std::min(frame - carryLength_, left);
            std::memcpy(carry_ + carryLength_, source, take);
            carryLength_ += take;
            block.taken += static_cast<std::uint32_t>(take);
        } else {
            const std::size_t size = std::min(left - left % frame, writable);
            if (!write(source, size))
                return false;
            block.taken += static_cast<std::uint32_t>(size);
        }
        if (block.taken == length)
            // A full carry is written next and belongs to this block; a part frame left in it
            // plays with the next block's first bytes.
            block.end = writeIndex_ + std::int64_t(carryLength_ == frame ? frame : 0);
    }
}

void PulseOutStream::StartIfStalled()
{
    // Only when everything queued has been written: a start with less makes the server run dry
    // at once, and after such a start it skips what is written late.
    if (!started_ && !paused_ && !blocks_.empty() && AllTaken() && Usable())
        if (pa_operation* operation = pa_stream_trigger(stream_, nullptr, nullptr))
            pa_operation_unref(operation);
}

void PulseOutStream::ScheduleCheck(pa_usec_t delay)
{
    if (!timer_)
        return;
    const pa_usec_t due = pa_rtclock_now() + delay;
    if (timerDue_ && *timerDue_ <= due)
        return;
    timerDue_ = due;
    pa_context_rttime_restart(connection_->Context(), timer_, due);
}

void PulseOutStream::StopTimer()
{
    if (!timer_)
        return;
    pa_threaded_mainloop_get_api(connection_->Loop())->time_free(timer_);
    timer_ = nullptr;
    timerDue_.reset();
}

void PulseOutStream::TimerFired(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata)
{
    auto* self = static_cast<PulseOutStream*>(userdata);
    self->timerDue_.reset();
    pa_context_rttime_restart(self->connection_->Context(), self->timer_, PA_USEC_INVALID);
    self->StartIfStalled();
    self->CheckPlayed();
}

void PulseOutStream::TimingUpdated(pa_stream*, int, void* userdata)
{
    auto* self = static_cast<PulseOutStream*>(userdata);
    self->updatePending_ = false;
    self->CheckPlayed();
}

bool PulseOutStream::RefreshTiming()
{
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (!timingStale_ && timing && !timing->read_index_corrupt
        && pa_timeval_age(&timing->timestamp) < TimingLifetime)
        return true;
    if (!updatePending_) {
        if (pa_operation* operation = pa_stream_update_timing_info(stream_, TimingUpdated, this)) {
            updatePending_ = true;
            timingStale_ = false;
            pa_operation_unref(operation);
        } else {
            ScheduleCheck(20 * PA_USEC_PER_MSEC);
        }
    }
    return false;
}

void PulseOutStream::CheckPlayed()
{
    if (!Usable() || blocks_.empty() || !RefreshTiming())
        return;
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    // What the device has played: what the server has taken, less what still waits in the device
    // (while paused the server has taken that back), plus what has played since the report.
    std::int64_t heard = timing->read_index;
    if (!paused_) {
        heard -= std::int64_t(pa_usec_to_bytes(timing->sink_usec, &spec_));
        if (timing->playing)
            heard += std::int64_t(pa_usec_to_bytes(pa_timeval_age(&timing->timestamp), &spec_));
    }
    const pa_usec_t now = pa_rtclock_now();
    if (!timing->playing && !paused_ && AllTaken() && timing->read_index >= writeIndex_) {
        // The server has taken everything, so its stream clock stands still while the device
        // plays out what it holds.
        if (!drainedAt_) {
            drainedAt_ = now;
            drainDelay_ = timing->sink_usec + timing->transport_usec;
        }
        if (now >= *drainedAt_ + drainDelay_)
            heard = std::max(heard, timing->read_index);
    } else {
        drainedAt_.reset();
    }
    heard = std::min(heard, writeIndex_);

    while (!blocks_.empty()) {
        const Block& block = blocks_.front();
        // A block without sound is done with the one before it.
        if (block.length > 0 && (block.taken < block.length || block.end > heard))
            break;
        WaveHeader& header = *block.header;
        PopFront();
        ReportDone(window_, handle_, header);
    }
    if (blocks_.empty() || paused_)
        return;
    pa_usec_t delay = LongestCheck;
    if (drainedAt_)
        delay = *drainedAt_ + drainDelay_ > now ? *drainedAt_ + drainDelay_ - now : 0;
    else if (blocks_.front().taken == blocks_.front().length && timing->playing)
        delay = pa_bytes_to_usec(
            std::uint64_t(std::max<std::int64_t>(blocks_.front().end - heard, 0)), &spec_);
    ScheduleCheck(std::clamp(delay, ShortestCheck, LongestCheck));
}

void PulseOutStream::Pause(bool paused)
{
    if (Usable())
        connection_->Complete(pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr));
    paused_ = paused;
    timingStale_ = true;
    if (!paused) {
        Push();
        StartIfStalled();
        CheckPlayed();
    }
}

void PulseOutStream::Reset()
{
    while (!blocks_.empty()) {
        WaveHeader& header = *blocks_.front().header;
        PopFront();
        ReportDone(window_, handle_, header);
    }
    if (conversion_)
        conversion_->Reset();
    carryLength_ = 0;
    drainedAt_.reset();
    started_ = false;
    timingStale_ = true;
    if (!Usable())
        return;
    // Drop what the server holds, then learn where its write index went.
    connection_->Complete(pa_stream_flush(stream_, nullptr, nullptr));
    connection_->Complete(pa_stream_update_timing_info(stream_, nullptr, nullptr));
    if (const pa_timing_info* timing = pa_stream_get_timing_info(stream_))
        writeIndex_ = timing->write_index;
}

std::uint32_t PulseOutStream::Close()
{
    if (!blocks_.empty())
        return mmresult::WaveStillPlaying;
    StopTimer();
    Disconnect();
    return mmresult::NoError;
}

}  // namespace platform::audio
