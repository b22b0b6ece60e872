#pragma once

#include <QString>

namespace platform {

// The running operating system as its kernel names itself ("Linux") and the major and minor
// numbers of its release (6 and 1 for "6.1.0-18-amd64"; 0 where the release has none).
struct OperatingSystem {
    QString name;
    int major = 0;
    int minor = 0;
};

OperatingSystem RunningOperatingSystem();

}  // namespace platform
