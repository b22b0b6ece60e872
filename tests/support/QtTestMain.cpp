// The main of test programs that need Qt's event loop or widgets: device notifications arrive
// through the loop, and windows need an application object. It is the programs' own application
// object, whose error report records messages instead of showing them (ReportedErrors). Tests
// drain the loop with QCoreApplication::processEvents.

#include "platform/system/Application.h"
#include "tests/support/ReportedErrors.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widgets are painted off screen unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    platform::Application::SetErrorReport(
        [](const QString& message) { testsupport::ReportedErrors().append(message); });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
