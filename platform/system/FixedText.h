#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Copies UTF-8 text into a fixed field of `size` bytes, as the services' records hold names:
// cut at a character boundary when longer, the rest of the field zeroed (so NUL-terminated only
// when shorter).
void CopyToField(std::string_view text, char* field, std::size_t size);

template <std::size_t Size>
void CopyToField(std::string_view text, char (&field)[Size])
{
    CopyToField(text, field, Size);
}

}  // namespace platform
