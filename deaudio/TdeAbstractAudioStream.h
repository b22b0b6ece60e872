#pragma once

#include "deaudio/TdeWaveFormat.h"

#include <cstdint>
#include <vector>

namespace platform {
class Stream;
}
class TdeSubStream;

// An audio file over a stream that the caller owns and keeps alive for the object's lifetime.
class TdeAbstractAudioStream {
public:
    explicit TdeAbstractAudioStream(platform::Stream& stream);
    virtual ~TdeAbstractAudioStream() = default;
    TdeAbstractAudioStream(const TdeAbstractAudioStream&) = delete;
    TdeAbstractAudioStream& operator=(const TdeAbstractAudioStream&) = delete;

    virtual void SetFormat(const TdeWaveFormat& format) { format_.Assign(format); }
    virtual TdeWaveFormat& GetFormat() { return format_; }

protected:
    TdeWaveFormat format_;
    platform::Stream& stream_;
};

// Writes an audio file block by block. The header goes out with the first non-empty block, using
// the format as it is then; a writer that never got audio leaves the stream untouched.
// The file is complete once the writer has been destroyed (derived writers finish it then).
class TdeAbstractAudioWriter : public TdeAbstractAudioStream {
public:
    explicit TdeAbstractAudioWriter(platform::Stream& stream);

    // Appends one block. A block of 0 bytes changes nothing.
    void WriteAudio(const void* data, std::int64_t size);

    std::int64_t BytesWritten() const { return bytesWritten_; }
    std::int64_t StartPosition() const { return startPosition_; }

protected:
    virtual void AfterFirstBlock() {}
    virtual void WriteHeader() {}
    virtual void WriteRaw(const void* data, std::int64_t size) = 0;

private:
    std::int64_t bytesWritten_ = 0;
    std::int64_t startPosition_;
};

// Reads an audio file and hands out windows onto its audio streams.
class TdeAbstractAudioReader : public TdeAbstractAudioStream {
public:
    explicit TdeAbstractAudioReader(platform::Stream& stream);
    // Destroys every window still handed out, last first.
    ~TdeAbstractAudioReader() override;

    TdeWaveFormat& GetFormat() override { return StreamFormat(currentStream_); }

    virtual int StreamCount() = 0;
    virtual TdeWaveFormat& StreamFormat(int) { return format_; }
    virtual std::int64_t StreamSize(int index) = 0;
    // Positions the underlying stream at the start of that audio stream.
    virtual void SelectStream(int index) = 0;
    // Reads from the start of the current audio stream.
    virtual std::int64_t ReadData(void* buffer, std::int64_t count) = 0;

    // A window onto one audio stream. The caller owns it and normally deletes it before the reader;
    // the reader deletes the windows still alive when it is destroyed.
    TdeSubStream* CreateSubStream(int index);
    TdeSubStream* CreateCurrentSubStream() { return CreateSubStream(currentStream_); }

    int CurrentStream() const { return currentStream_; }

private:
    std::vector<TdeSubStream*> windows_;
    int currentStream_ = 0;
};
