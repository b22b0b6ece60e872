#pragma once

#include "deaudio/TdeAbstractAudioStream.h"

// Reads a RIFF/WAVE file: its last "fmt " chunk before the walk stops, and its "data" chunk as the
// one audio stream. Chunk identifiers other than "RIFF" and "WAVE" are matched in any letter case;
// data may come before fmt. A pad byte after an odd-sized chunk is skipped when present, whatever
// it holds, so files of other programs and this library's own unpadded ones both read. A data
// chunk that runs past the end of the file (a truncated recording) is cut to the bytes present.
//
// Files that their writer never finished: a data chunk that declares 0 bytes and is followed by
// audio rather than chunks runs to the end of the file, in whole blocks; a RIFF size of 0 is
// accepted when the file holds audio.
class TdeRIFFAudioReader : public TdeAbstractAudioReader {
public:
    // Raises EACMAudioReadError "Invalid file format." when the file is not a WAV file.
    explicit TdeRIFFAudioReader(platform::Stream& stream);

    int StreamCount() override { return 1; }
    std::int64_t StreamSize(int) override { return dataSize_; }
    void SelectStream(int) override;
    // Always reads from the start of the audio, at most its size.
    std::int64_t ReadData(void* buffer, std::int64_t count) override;

    // Stream offset of the first audio byte, and the number of audio bytes.
    std::int64_t DataStart() const { return dataStart_; }
    std::int64_t DataSize() const { return dataSize_; }

private:
    void Parse();
    void SkipPadByte();
    // Whether the bytes from `position` on are chunks, the last of which ends the stream.
    bool ChunksRunToTheEnd(std::int64_t position);
    // The data window of an unfinished file: all whole blocks from the audio's start on.
    void TakeUnfinishedData();

    std::int64_t dataStart_ = 0;
    std::int64_t dataSize_ = 0;
};
