#include "tests/support/EventLoop.h"

#include "tests/support/ReportedErrors.h"

#include <utility>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace testsupport {

bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // The ticking timer wakes the loop, so that the wait for more events ends in time.
    QTimer tick;
    tick.start(5);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < timeout.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void RunEventsFor(std::chrono::milliseconds duration)
{
    RunEventsUntil([] { return false; }, duration);
}

std::vector<std::string> TakeEventErrors()
{
    std::vector<std::string> errors;
    for (const QString& error : std::exchange(ReportedErrors(), {}))
        errors.push_back(error.toStdString());
    return errors;
}

}  // namespace testsupport
