#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/system/FileStream.h"
#include "platform/system/WaveFileWriter.h"

namespace platform::capture {

// A recording file of captured 16-bit PCM: a 46-byte header (the "fmt " chunk holds the whole
// 18-byte format record with its extra size 0) written when the file is opened, then the samples.
// The file is readable at every moment and complete once the object is destroyed.
class WaveFileStream {
public:
    // Creates (or empties) the file: raises FileOpenError "Cannot create file <path>".
    explicit WaveFileStream(const QString& path);
    ~WaveFileStream();

    // Writes the header for 16-bit PCM of that rate and channel count. Raises Exception
    // "Error writing audio file." when the medium does not take it.
    void Open(std::int32_t samplesPerSec, std::int32_t channels);
    // Appends samples. Raises Exception "Error writing audio file." when the medium does not take
    // them all, or when the file would pass the 4 GB a WAV file can hold; the file then stays
    // complete up to the previous block.
    void Write(const void* data, std::int64_t size);
    // Sample bytes written so far.
    std::int64_t DataSize() const { return writer_.DataSize(); }

private:
    FileStream file_;
    WaveFileWriter writer_;
};

}  // namespace platform::capture
