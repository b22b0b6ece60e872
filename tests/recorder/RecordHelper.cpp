// A recorder window that records until it is ended, for the tests that kill, signal or limit the
// file size of the program during a recording: it starts up as Veskrecorder does (monitoring,
// ended by termination signals), starts a recording in the folder given as its first argument and
// prints the recording's path on one line, and each error the program reports on a line of its
// own after "error: ". With a second argument it then shows that text in a message box, which
// waits for a click.

#include "platform/system/Application.h"
#include "recorder/MainForm.h"

#include <QMessageBox>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    application.QuitOnTerminationSignals();
    platform::Application::SetErrorReport([](const QString& message) {
        std::printf("error: %s\n", message.simplified().toLocal8Bit().constData());
        std::fflush(stdout);
    });
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [MESSAGE]\n", argv[0]);
        return 2;
    }
    TForm1::Services services = TForm1::Services::System();
    services.programFolder = QString::fromLocal8Bit(argv[1]);
    services.startProgram = [](const QString&) {};
    TForm1 window(services);
    const QString message = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTimer::singleShot(0, &window, [&window, message] {
        window.btnRecord->Click();
        std::printf("%s\n", window.FileName().toLocal8Bit().constData());
        std::fflush(stdout);
        if (!message.isEmpty())
            QMessageBox::critical(&window, "Veskrecorder", message);
    });
    return application.exec();
}
