#pragma once

#include "platform/capture/CaptureStream.h"

#include <cstdint>
#include <functional>
#include <vector>

// The analyser's capture stream: it owns a sample buffer of one second of the running format,
// allocated at every start and released at stop, and reports every read through OnRead.
class TdspSoundCaptureStream : public platform::capture::CaptureStream {
public:
    // Called with the bytes just read, on the thread that reads (the user-interface thread).
    using ReadEvent = std::function<void(const void* buffer, std::int32_t byteCount)>;

    using CaptureStream::CaptureStream;
    ~TdspSoundCaptureStream() override;

    void Start() override;
    void Stop() override;
    std::int64_t Read(void* buffer, std::int64_t count) override;

    // One second of the running format while capturing; empty otherwise.
    std::vector<std::uint8_t>& SampleBuffer() { return sampleBuffer_; }
    void SetOnRead(ReadEvent handler) { onRead_ = std::move(handler); }

private:
    std::vector<std::uint8_t> sampleBuffer_;
    ReadEvent onRead_;
};
