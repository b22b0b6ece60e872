/*
 * Implements the window: reads are cut at the window's end, writes that would cross it are refused
 * whole, and seeks are clamped to the window and mirrored onto the parent at start_ plus the
 * window position.
 */
#include "deaudio/TdeSubStream.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"

#include <algorithm>

TdeSubStream::TdeSubStream(platform::Stream& parent, std::int64_t start, std::int64_t size)
    : start_(start),
      parent_(parent),
      size_(size)
{
    const std::int64_t parentSize = parent.Size();
    PLATFORM_ASSERT(start >= 0 && size >= 0);
    PLATFORM_ASSERT(start < parentSize || (size == 0 && start == parentSize));
    PLATFORM_ASSERT(start + size <= parentSize);
    // Puts the parent at the window start so that it agrees with position_ starting at 0.
    parent_.SetPosition(start_);
}

TdeSubStream::~TdeSubStream()
{
    if (onDestroy_)
        onDestroy_(this);
}

std::int64_t TdeSubStream::Read(void* buffer, std::int64_t count)
{
    Position();
    // With size_ 100 and position_ 90, a request for 50 bytes reads at most 10; a negative count
    // becomes 0.
    count = std::clamp<std::int64_t>(count, 0, size_ - position_);
    const std::int64_t read = parent_.Read(buffer, count);
    position_ += read;
    return read;
}

std::int64_t TdeSubStream::Write(const void* buffer, std::int64_t count)
{
    Position();
    if (position_ + count > size_)
        throw ESubStreamError(SWritePastEndOfSubStream);
    const std::int64_t written = parent_.Write(buffer, count);
    position_ += written;
    return written;
}

std::int64_t TdeSubStream::Seek(std::int64_t offset, platform::SeekOrigin origin)
{
    position_ = std::clamp<std::int64_t>(SeekTarget(offset, origin, position_, size_), 0, size_);
    parent_.SetPosition(start_ + position_);
    return position_;
}
