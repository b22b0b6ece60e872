/*
 * Two test streams. CapacityStream cuts off writes at a fixed size. HeaderOnlyStream stores only
 * its first KeptBytes bytes in a MemoryStream but tracks position and size as if it held
 * everything.
 */
#include "tests/support/TestStreams.h"

#include <algorithm>

namespace testsupport {

std::int64_t CapacityStream::Write(const void* buffer, std::int64_t count)
{
    // Room is clamped at zero, e.g. capacity 10, position 8 and count 5 store 2 bytes.
    const std::int64_t room = std::max<std::int64_t>(capacity_ - Position(), 0);
    return MemoryStream::Write(buffer, std::min(count, room));
}

std::int64_t HeaderOnlyStream::Read(void* buffer, std::int64_t count)
{
    // Reads come from the kept header only, so reading past it yields whatever header_ returns
    // there.
    header_.SetPosition(position_);
    const std::int64_t read = header_.Read(buffer, count);
    position_ += read;
    return read;
}

std::int64_t HeaderOnlyStream::Write(const void* buffer, std::int64_t count)
{
    if (position_ < KeptBytes) {
        header_.SetPosition(position_);
        // E.g. position 4000 and count 200 store 96 bytes, yet the position advances by 200 and
        // all 200 are reported written.
        header_.Write(buffer, std::min(count, KeptBytes - position_));
    }
    position_ += count;
    size_ = std::max(size_, position_);
    return count;
}

std::int64_t HeaderOnlyStream::Seek(std::int64_t offset, platform::SeekOrigin origin)
{
    position_ = std::max<std::int64_t>(SeekTarget(offset, origin, position_, size_), 0);
    return position_;
}

bool HeaderOnlyStream::SetSize(std::int64_t size)
{
    size_ = std::max<std::int64_t>(size, 0);
    // Only shrinking below the kept bytes trims the header; growing changes the counted size
    // alone.
    if (size_ < header_.Size())
        header_.SetSize(size_);
    return true;
}

}  // namespace testsupport
