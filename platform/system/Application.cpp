#include "platform/system/Application.h"

#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

void ShowInMessageBox(const QString& message)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          message);
}

// The signal handler may only write to a descriptor; the event loop reads the other end.
int signalPipe[2] = {-1, -1};

void WriteSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

bool terminationRequested = false;

// Cancels what waits for the user and ends every running event loop. Repeated until the program
// has ended, since the main loop may start only after the signal, and its start clears the request
// to quit.
void EndTheProgram()
{
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    // A message box without an escape button refuses to close; cancelled, every box ends.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

Application::ErrorReport& CurrentReport()
{
    static Application::ErrorReport report = ShowInMessageBox;
    return report;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // A write beyond the file-size limit (ulimit -f) then fails like one to a full disk, and the
    // writer reports it, instead of the process being killed with its file unfinished.
    ::signal(SIGXFSZ, SIG_IGN);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportException(error);
    }
    return false;
}

void Application::ReportException(const std::exception& error)
{
    CurrentReport()(QString::fromUtf8(error.what()));
}

void Application::SetErrorReport(ErrorReport report)
{
    CurrentReport() = std::move(report);
}

void Application::QuitOnTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    auto* ending = new QTimer(this);
    ending->setInterval(10);
    connect(ending, &QTimer::timeout, this, EndTheProgram);
    connect(notifier, &QSocketNotifier::activated, this, [ending] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        terminationRequested = true;
        EndTheProgram();
        ending->start();
    });
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool Application::TerminationRequested()
{
    return terminationRequested;
}

}  // namespace platform
