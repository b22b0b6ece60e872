#pragma once

#include <QApplication>

#include <string>
#include <vector>

namespace testsupport {

// The application object of the tests that need the event loop. Like the programs' application,
// it catches a platform::Exception that leaves an event handler; it keeps the message for the
// test to check (TakeEventErrors) instead of showing it.
class TestApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;

    static std::vector<std::string> TakeErrors();
};

}  // namespace testsupport
