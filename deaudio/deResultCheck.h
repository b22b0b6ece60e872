#pragma once

#include "platform/system/ResultCodes.h"

#include <cstdint>
#include <string>

// The message for a non-zero result code, with the caller's context line in front (the prefix and
// a line break) when the prefix is not empty.
std::string MMResultMessage(std::uint32_t code, const std::string& prefix);

// The multimedia result check: does nothing for 0, otherwise raises E with MMResultMessage.
template <class E>
void CheckMMResult(std::uint32_t code, const std::string& prefix = {})
{
    if (code != platform::mmresult::NoError)
        throw E(MMResultMessage(code, prefix));
}
