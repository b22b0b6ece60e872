#pragma once

#include "platform/system/Stream.h"

#include <chrono>
#include <cstdint>

namespace platform {

// What a writer of such files tells its user when a block is refused.
inline constexpr char SErrorWritingAudioFile[] = "Error writing audio file.";
inline constexpr char SAudioFileTooLarge[] =
    "The audio file cannot grow beyond 4 GB, the size limit of a WAV file.";

// A RIFF/WAVE file being written into a stream: "RIFF" size "WAVE", a "fmt " chunk holding the
// given bytes (no pad byte after an odd size), then the "data" chunk, whose audio is appended block
// by block. Nothing else is written.
//
// Nothing is lost when the program dies: the two size fields are brought up to date after the
// first block and then at least once per second of audio (by the average data rate, or every 64
// blocks when that is 0), so a file cut short by a crash is readable up to about its last second.
// While audio arrives at about the speed it plays (a live recording) such a refresh also flushes
// the stream to its medium, at most once per second of wall time, which covers a power loss too;
// audio written far faster (a conversion, which still has its source) is left to the system.
// A block that the stream does not take whole, or that would take the file past the 4 GB its size
// fields can describe, is taken back: the file stays complete up to the previous block.
class WaveFileWriter {
public:
    enum class Result {
        Ok,
        WriteFailed,  // the medium took less than given (full disk, removed medium)
        TooLarge,     // the file would pass 4 GB
    };

    explicit WaveFileWriter(Stream& stream) : stream_(stream) {}
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // Writes the header at the stream's position, with both sizes 0. On failure the stream is
    // cut back to where it was.
    Result WriteHeader(const void* fmt, std::uint32_t fmtSize, std::uint32_t avgBytesPerSec);
    Result Append(const void* data, std::int64_t size);
    // Writes both size fields for the audio appended so far.
    void UpdateSizes();
    // Cuts the stream back to where the header began, as if nothing had been written.
    void Discard();

    bool HeaderWritten() const { return headerWritten_; }
    std::int64_t DataSize() const { return dataSize_; }
    std::int64_t DataHeaderPosition() const { return dataHeaderPosition_; }

private:
    void Refresh();
    void CutBackTo(std::int64_t end);

    Stream& stream_;
    bool headerWritten_ = false;
    std::int64_t start_ = 0;
    std::int64_t dataHeaderPosition_ = 0;
    std::int64_t dataSize_ = 0;
    std::uint32_t avgBytesPerSec_ = 0;
    std::int64_t bytesSinceRefresh_ = 0;
    int blocksSinceRefresh_ = 0;
    std::int64_t bytesSinceFlush_ = 0;
    std::chrono::steady_clock::time_point lastFlush_{};
};

}  // namespace platform
