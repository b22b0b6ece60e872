/*
 * Gives generic Size and WriteAt built only on Seek and Write, for streams with no cheaper way.
 */
#include "platform/system/Stream.h"

namespace platform {

std::int64_t Stream::Size()
{
    // Costs two seeks: to the end to learn the size, then back to where the stream was.
    const std::int64_t position = Position();
    const std::int64_t size = Seek(0, SeekOrigin::End);
    Seek(position, SeekOrigin::Beginning);
    return size;
}

std::int64_t Stream::SeekTarget(std::int64_t offset, SeekOrigin origin, std::int64_t position,
                                std::int64_t size)
{
    switch (origin) {
    case SeekOrigin::Current: return position + offset;
    case SeekOrigin::End: return size + offset;
    default: return offset;
    }
}

// The position is restored even when Write moves fewer bytes than asked.
std::int64_t Stream::WriteAt(std::int64_t position, const void* buffer, std::int64_t count)
{
    const std::int64_t current = Position();
    SetPosition(position);
    const std::int64_t written = Write(buffer, count);
    SetPosition(current);
    return written;
}

}  // namespace platform
