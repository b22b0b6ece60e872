#include "platform/system/Exception.h"

namespace platform {

namespace {

// Only the file's name: the build tree's absolute path means nothing to a user.
const char* BaseName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/')
            name = p + 1;
    return name;
}

}  // namespace

AssertionFailure::AssertionFailure(const char* expression, const char* file, int line)
    : Exception(std::string("Assertion failed: ") + expression + " (" + BaseName(file) + ", line "
                + std::to_string(line) + ")")
{
}

ListIndexError::ListIndexError(long long index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")")
{
}

}  // namespace platform
