#include "platform/system/Stream.h"

namespace platform {

std::int64_t Stream::Size()
{
    const std::int64_t position = Position();
    const std::int64_t size = Seek(0, SeekOrigin::End);
    Seek(position, SeekOrigin::Beginning);
    return size;
}

} // namespace platform
