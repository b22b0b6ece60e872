/*
 * Keeps the bytes in a QByteArray with a separate position_ that may lie past the end. Reading
 * there yields nothing, and writing zero-fills the gap. Example: 4 bytes, Seek(10, Beginning),
 * then Write 2 bytes gives size 12 with bytes 4 to 9 zero.
 */
#include "platform/system/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::int64_t MemoryStream::Read(void* buffer, std::int64_t count)
{
    // Clamped at 0 so a position past the end reads 0 bytes.
    const std::int64_t available = std::max<std::int64_t>(data_.size() - position_, 0);
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, available);
    if (n > 0)
        std::memcpy(buffer, data_.constData() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t MemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    if (position_ + count > data_.size())
        data_.resize(position_ + count, '\0');
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ += count;
    return count;
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    // Only the lower bound is clamped; positions past the end are kept.
    position_ = std::max<std::int64_t>(SeekTarget(offset, origin, position_, data_.size()), 0);
    return position_;
}

bool MemoryStream::SetSize(std::int64_t size)
{
    // position_ is left alone, so after a cut it may lie past the new end.
    data_.resize(std::max<std::int64_t>(size, 0), '\0');
    return true;
}

}  // namespace platform
