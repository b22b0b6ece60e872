#pragma once

#include "deaudio/TdeAbstractAudioStream.h"
#include "platform/system/WaveFileWriter.h"

// Writes a RIFF/WAVE file: "RIFF" size "WAVE", a "fmt " chunk (16 bytes for PCM, otherwise the
// record with cbSize and its extra bytes, with no pad byte after an odd size), then the "data"
// chunk with the audio in the order it was given. No other chunk is written.
//
// The file is readable at every moment (see platform::WaveFileWriter: sizes refreshed after the
// first block and once per second of audio, live recordings flushed to the medium) and complete
// once the writer has been destroyed. A write that the stream does not take whole (a full disk, a
// removed medium) raises EACMAudioStreamError "Error writing audio file." and leaves the file
// complete up to the previous block (a failed first block leaves nothing at all); so does a block
// that would take the file past the 4 GB that its size fields can describe.
class TdeRIFFAudioWriter : public TdeAbstractAudioWriter {
public:
    explicit TdeRIFFAudioWriter(platform::Stream& stream);
    ~TdeRIFFAudioWriter() override;

    std::int64_t DataHeaderPosition() const { return file_.DataHeaderPosition(); }

protected:
    // Precondition: the format tag is not 0.
    void WriteHeader() override;
    void WriteRaw(const void* data, std::int64_t size) override;
    // Writes the final sizes.
    void FinishFile();

private:
    platform::WaveFileWriter file_;
};
