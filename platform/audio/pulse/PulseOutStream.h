#pragma once

#include "platform/audio/pulse/PulseStream.h"

#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <deque>
#include <optional>
#include <vector>

namespace platform::audio {

// A playback stream: writes the queued blocks to the server in order, as fast as the server takes
// them, and reports each block done once the device has played it to the end. The played
// position comes from the server's timing report (what it has taken, less what still waits in
// the device) and the time since; it is checked when the next block is due to end.
//
// A mapped stream plays the PCM the codec service suggests: each block is decoded when it is
// queued (what is left of a codec block waits for the next one), so its memory is not read
// afterwards, and it is done once its PCM has played. A block that decodes to nothing yet is done
// with the block before it.
class PulseOutStream : public PulseStream {
public:
    using PulseStream::PulseStream;
    ~PulseOutStream() override;

    // Lock held, for all of these.
    std::uint32_t Open(std::string device, const WaveFormatRecord& format, bool mapped);
    void Queue(WaveHeader& header);
    void Pause(bool paused);
    void Reset();
    std::uint32_t Close();

private:
    struct Block {
        WaveHeader* header;
        const std::uint8_t* data;  // what plays: the header's bytes, or pcm
        std::uint32_t length;
        std::uint32_t taken = 0;        // bytes written to the server or held in carry_
        std::int64_t end = 0;           // the write index after the block, once taken whole
        std::vector<std::uint8_t> pcm;  // a mapped block, decoded
    };

    // Decodes a mapped block into `block.pcm`.
    void Decode(Block& block);
    // Removes the first block; its PCM buffer is kept for a later block.
    void PopFront();

    // Writes what the server takes now, in block order.
    void Push();
    // Writes as much of one block as fits; false when the server is full.
    bool Feed(Block& block, std::size_t& writable, bool& wrote);
    // Reports the blocks the device has played and sets the timer for the next one's end.
    void CheckPlayed();
    // True when the last timing report can be used; otherwise asks for a new one, whose arrival
    // checks again.
    bool RefreshTiming();
    void ScheduleCheck(pa_usec_t delay);
    void StopTimer();
    bool AllTaken() const;
    // Starts playing what the server holds even if it is less than its prebuffer, once every
    // queued block has been written: the reserve is the caller's business (it may hold blocks
    // back itself), and a short sound must play too.
    void StartIfStalled();

    static void Writable(pa_stream* stream, std::size_t bytes, void* userdata);
    static void TimerFired(pa_mainloop_api* api, pa_time_event* event, const timeval* time,
                           void* userdata);
    static void TimingUpdated(pa_stream* stream, int success, void* userdata);

    std::deque<Block> blocks_;
    std::vector<std::vector<std::uint8_t>> spare_;  // PCM buffers of played blocks, for reuse
    // The server takes whole frames only: a frame split across two blocks is gathered here.
    std::uint8_t carry_[PA_CHANNELS_MAX * 4] = {};
    std::size_t carryLength_ = 0;
    std::int64_t writeIndex_ = 0;  // bytes written, in the server's index
    bool started_ = false;         // the server is playing (not prebuffering or underrun)
    bool paused_ = false;
    pa_time_event* timer_ = nullptr;
    std::optional<pa_usec_t> timerDue_;
    bool updatePending_ = false;
    bool timingStale_ =
        true;  // the stream's clock jumped (pause, reset, underrun) since the report
    // When the server has taken everything, the stream's clock stops while the device still
    // plays what it holds: that is heard by drainedAt_ + drainDelay_.
    std::optional<pa_usec_t> drainedAt_;
    pa_usec_t drainDelay_ = 0;
};

}  // namespace platform::audio
