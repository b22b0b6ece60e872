#pragma once

#include <cstdint>
#include <deque>

// How far a playback has been heard, as a position in the file's audio data, for the progress
// bar. The window hands the device more than it plays (the output's reserve of blocks is queued
// ahead), so the position read from the file runs seconds ahead of the sound; this follows the
// blocks the device reports played instead.
//
// The window tells it, in order, the bytes the converter produced for the device and the data
// position reached after each chunk it handed on; the device's reports then say how many of
// those bytes have been played, which maps back to the position of the last chunk whose output
// has been played whole.
class PlaybackProgress {
public:
    // A new playback: nothing produced, nothing played.
    void Restart();
    // `bytes` of output handed to the device.
    void Produced(std::int64_t bytes);
    // Everything produced so far comes from the data before `dataPosition`.
    void ChunkHandedOn(std::int64_t dataPosition);
    // The device has played a block of `bytes`; returns the data position heard so far.
    std::int64_t Played(std::int64_t bytes);

private:
    struct Mark {
        std::int64_t producedEnd;  // output bytes produced up to the end of the chunk
        std::int64_t dataPosition;
    };
    std::deque<Mark> marks_;
    std::int64_t produced_ = 0;
    std::int64_t played_ = 0;
    std::int64_t heard_ = 0;
};
