/*
 * Holds the base writer and reader logic over a caller-owned platform stream. The writer counts
 * the bytes it writes, so that WriteHeader runs just before the first non-empty block and
 * AfterFirstBlock just after it. The reader creates TdeSubStream windows and keeps them in a list.
 * Each window removes itself from that list when destroyed, and the reader's destructor deletes
 * any that are left.
 */
#include "deaudio/TdeAbstractAudioStream.h"

#include "deaudio/TdeSubStream.h"
#include "platform/system/Stream.h"

#include <algorithm>

TdeAbstractAudioStream::TdeAbstractAudioStream(platform::Stream& stream) : stream_(stream) {}

// The start position is taken when the writer is constructed, before any header is written.
TdeAbstractAudioWriter::TdeAbstractAudioWriter(platform::Stream& stream)
    : TdeAbstractAudioStream(stream),
      startPosition_(stream.Position())
{
}

void TdeAbstractAudioWriter::WriteAudio(const void* data, std::int64_t size)
{
    if (size <= 0)
        return;
    // The first-block test is made before bytesWritten_ grows, so both hooks fire only for the
    // first non-empty block.
    const bool first = bytesWritten_ == 0;
    if (first)
        WriteHeader();
    WriteRaw(data, size);
    bytesWritten_ += size;
    if (first)
        AfterFirstBlock();
}

TdeAbstractAudioReader::TdeAbstractAudioReader(platform::Stream& stream)
    : TdeAbstractAudioStream(stream)
{
}

TdeAbstractAudioReader::~TdeAbstractAudioReader()
{
    // The loop ends only because each window's destroy callback erases it from windows_.
    while (!windows_.empty())
        delete windows_.back();  // its destroy notification takes it off the list
}

TdeSubStream* TdeAbstractAudioReader::CreateSubStream(int index)
{
    SelectStream(index);
    // The window starts where SelectStream left the stream and spans StreamSize(index) bytes.
    auto* window = new TdeSubStream(stream_, stream_.Position(), StreamSize(index));
    window->SetOnDestroy([this](TdeSubStream* destroyed) {
        windows_.erase(std::find(windows_.begin(), windows_.end(), destroyed));
    });
    windows_.push_back(window);
    return window;
}
