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

    // SIGINT, SIGTERM and SIGHUP (Ctrl+C, a logout, a shutdown) end the program within moments,
    // whatever it shows: open dialogs and message boxes are cancelled and popup lists closed, the
    // windows are closed as a click on their close button would (their close handlers run), and
    // every event loop ends, the main one too, also when it only starts later (a signal that
    // comes while a box is open during a window's construction). A dialog or box opened after the
    // signal returns at once, cancelled. main() then returns normally and the windows are
    // destroyed, which completes their files. Call once, after construction.
    void QuitOnTerminationSignals();
    // True once a termination signal has been handled: the program is ending, so nothing new is
    // to be started (a companion program, say).
    static bool TerminationRequested();
};

}  // namespace platform
