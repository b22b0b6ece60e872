#pragma once

#include <QApplication>

#include <functional>

namespace platform {

// The application object of the programs. No exception leaves an event handler unnoticed: every
// one that reaches the event loop ends here and its message is reported, by default in a message
// box titled with the application's name, and the program goes on. The process ignores SIGXFSZ,
// so that a file-size limit makes writes fail instead of killing it.
class Application : public QApplication {
public:
    using ErrorReport = std::function<void(const QString& message)>;

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Reports an error the way the event loop does; for code that runs outside it (start-up).
    static void ReportException(const std::exception& error);
    // Replaces the message box, for tests.
    static void SetErrorReport(ErrorReport report);

    // SIGINT, SIGTERM and SIGHUP end the event loop as closing the windows would, so that
    // windows are destroyed normally and finish their files. Call once, after construction.
    void QuitOnTerminationSignals();
};

}  // namespace platform
