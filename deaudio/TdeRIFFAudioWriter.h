#pragma once

#include "deaudio/TdeAbstractAudioStream.h"

#include <chrono>

// Writes a RIFF/WAVE file: "RIFF" size "WAVE", a "fmt " chunk (16 bytes for PCM, otherwise the
// record with cbSize and its extra bytes, with no pad byte after an odd size), then the "data"
// chunk with the audio in the order it was given. No other chunk is written.
//
// So that a recording cut short by a crash or a power loss is still a readable file, the two size
// fields are brought up to date after the first block and then at least once per second of audio
// (by the format's AvgBytesPerSec, or every 64 blocks when that is 0). While audio arrives at about
// the speed it plays (a live recording), a refresh also flushes the stream to its medium, at most
// once per second of wall time; audio written far faster than that (a conversion, which still has
// its source) is left to the system's own write-back. The final sizes are written when the writer
// is destroyed. A write that the stream does not take whole (a full disk, a removed medium)
// raises EACMAudioStreamError and leaves the file complete up to the previous block; so does a
// block that would take the file past the 4 GB that its size fields can describe.
class TdeRIFFAudioWriter : public TdeAbstractAudioWriter {
public:
    explicit TdeRIFFAudioWriter(platform::Stream& stream);
    ~TdeRIFFAudioWriter() override;

    std::int64_t DataHeaderPosition() const { return dataHeaderPosition_; }

protected:
    void AfterFirstBlock() override;
    // Precondition: the format tag is not 0.
    void WriteHeader() override;
    void WriteRaw(const void* data, std::int64_t size) override;
    // Writes the final sizes.
    void FinishFile();

private:
    // Writes the two size fields for the stream's current position as the end of the file.
    void WriteSizes();
    void RefreshSizes();
    // Takes back a block that could not be written whole: the file ends where the block began,
    // or at the writer's start when the block was the first one (its header goes too).
    void AbandonBlock(std::int64_t blockStart);
    void WriteChecked(const void* data, std::int64_t size, std::int64_t blockStart);

    std::int64_t dataHeaderPosition_ = 0;
    std::int64_t refreshEveryBytes_ = 0;
    std::int64_t bytesSinceRefresh_ = 0;
    int blocksSinceRefresh_ = 0;
    std::int64_t bytesSinceFlush_ = 0;
    std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
};
