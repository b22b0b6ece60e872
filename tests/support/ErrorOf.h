#pragma once

#include "platform/system/Exception.h"

#include <functional>
#include <string>

namespace testsupport {

// The message of the library exception `action` raises, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const platform::Exception& error) {
        return error.Message();
    }
    return "(no error)";
}

}  // namespace testsupport
