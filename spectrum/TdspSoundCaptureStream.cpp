/*
 * The platform stream's start, stop and read are wrapped with the sample buffer's lifetime and the
 * read notification.
 */
#include "spectrum/TdspSoundCaptureStream.h"

namespace {

constexpr std::int64_t BufferLengthMs = 1000;

}  // namespace

TdspSoundCaptureStream::~TdspSoundCaptureStream()
{
    sampleBuffer_ = {};
}

void TdspSoundCaptureStream::Start()
{
    sampleBuffer_ = {};
    CaptureStream::Start();
    // The buffer holds one second of audio: AvgBytesPerSec * 1000 / 1000, for example 176400 bytes
    // for 44100 Hz 16-bit stereo.
    sampleBuffer_.resize(Format().AvgBytesPerSec() * BufferLengthMs / 1000);
}

void TdspSoundCaptureStream::Stop()
{
    CaptureStream::Stop();
    sampleBuffer_ = {};
}

std::int64_t TdspSoundCaptureStream::Read(void* buffer, std::int64_t count)
{
    const std::int64_t read = CaptureStream::Read(buffer, count);
    // The handler is given the requested count, not the count that was read.
    if (onRead_)
        onRead_(buffer, static_cast<std::int32_t>(count));
    return read;
}
