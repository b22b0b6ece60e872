#include "platform/system/FixedText.h"

#include <algorithm>
#include <cstring>

namespace platform {

void CopyToField(std::string_view text, char* field, std::size_t size)
{
    // Back up over continuation bytes so that no character is split.
    std::size_t length = std::min(text.size(), size);
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), length);
}

}  // namespace platform
