// A recorder window that records until it is ended, for the tests that kill or signal the program
// during a recording: it starts up as Veskrecorder does (monitoring, ended by termination
// signals), starts a recording in the folder given as its first argument and prints the
// recording's path on one line. With a second argument it then shows that text as an error in a
// message box, which waits for a click.

#include "platform/system/Application.h"
#include "platform/system/Exception.h"
#include "recorder/MainForm.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    application.QuitOnTerminationSignals();
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [MESSAGE]\n", argv[0]);
        return 2;
    }
    TForm1::Services services = TForm1::Services::System();
    services.programFolder = QString::fromLocal8Bit(argv[1]);
    services.startProgram = [](const QString&) {};
    TForm1 window(services);
    const std::string message = argc == 3 ? argv[2] : "";
    QTimer::singleShot(0, &window, [&window, message] {
        window.btnRecord->Click();
        std::printf("%s\n", window.FileName().toLocal8Bit().constData());
        std::fflush(stdout);
        if (!message.empty())
            platform::Application::ReportException(platform::Exception(message));
    });
    return application.exec();
}
