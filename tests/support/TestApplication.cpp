/*
 * Catches a platform::Exception that escapes event delivery and records its message in one
 * process-wide list. A test can later take and clear that list through TakeErrors.
 */
#include "tests/support/TestApplication.h"

#include "platform/system/Exception.h"

namespace testsupport {

namespace {

std::vector<std::string>& Errors()
{
    // The list lives in a function-local static, so every TestApplication instance shares it.
    static std::vector<std::string> errors;
    return errors;
}

}  // namespace

bool TestApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const platform::Exception& error) {
        Errors().push_back(error.Message());
        // Other exception types propagate; false reports the event as not handled.
        return false;
    }
}

std::vector<std::string> TestApplication::TakeErrors()
{
    // Returns the collected messages and leaves the list empty for the next check.
    return std::exchange(Errors(), {});
}

}  // namespace testsupport
