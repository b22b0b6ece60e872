/*
 * Asks the kernel through uname for its name and release. The release's leading major and optional
 * minor numbers are parsed out of the text.
 */
#include "platform/system/OperatingSystem.h"

#include <QRegularExpression>

#include <sys/utsname.h>

namespace platform {

OperatingSystem RunningOperatingSystem()
{
    utsname names{};
    // If uname fails, the result has an empty name and 0.0.
    if (uname(&names) != 0)
        return {};
    OperatingSystem system{QString::fromLocal8Bit(names.sysname)};
    // "6.1.0-18-amd64" gives 6 and 1. For "6", capture 2 is empty and toInt gives 0.
    static const QRegularExpression numbers(R"(^(\d+)(?:\.(\d+))?)");
    const QRegularExpressionMatch match = numbers.match(QString::fromLocal8Bit(names.release));
    if (match.hasMatch()) {
        system.major = match.captured(1).toInt();
        system.minor = match.captured(2).toInt();
    }
    return system;
}

}  // namespace platform
