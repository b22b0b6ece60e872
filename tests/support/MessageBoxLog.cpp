/*
 * Turns on a Qt accessibility debug log in a child's environment, then polls the child's standard
 * error for the marker that log writes when a message box appears.
 */
#include "tests/support/MessageBoxLog.h"

#include <QElapsedTimer>

namespace testsupport {

namespace {

constexpr char MessageBoxShown[] = "obj=QMessageBox";

}  // namespace

void LogMessageBoxes(QProcessEnvironment& environment)
{
    environment.insert("QT_LOGGING_RULES", "qt.accessibility.cache.debug=true");
}

bool WaitForMessageBox(QProcess& program, std::chrono::milliseconds timeout, QByteArray& log)
{
    QElapsedTimer waited;
    waited.start();
    while (!log.contains(MessageBoxShown) && waited.elapsed() < timeout.count()
           && program.state() == QProcess::Running) {
        // Waits at most 100 ms per round, so the timeout and the program's end are checked often.
        program.waitForReadyRead(100);
        log += program.readAllStandardError();
    }
    return log.contains(MessageBoxShown);
}

}  // namespace testsupport
