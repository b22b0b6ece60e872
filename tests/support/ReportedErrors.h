#pragma once

#include <QStringList>

namespace testsupport {

// The messages the application's error report received, oldest first (tests with QT_MAIN only).
inline QStringList& ReportedErrors()
{
    static QStringList errors;
    return errors;
}

}  // namespace testsupport
