// The main of test programs that need Qt's event loop or widgets: device notifications arrive
// through the loop, and windows need an application object. Tests drain the loop with
// QCoreApplication::processEvents or testsupport::RunEventsUntil.

#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widgets are painted off screen unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::TestApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
