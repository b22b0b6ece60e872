// A recorder window that records until it is killed, for the tests that kill the program during
// a recording or limit its file size: it starts up as Veskrecorder does (monitoring), starts a
// recording in the folder given as its argument and prints the recording's path on one line, and
// each error the program reports on a line of its own after "error: ".

#include "platform/system/Application.h"
#include "recorder/MainForm.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    platform::Application::SetErrorReport([](const QString& message) {
        std::printf("error: %s\n", message.simplified().toLocal8Bit().constData());
        std::fflush(stdout);
    });
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    TForm1::Services services = TForm1::Services::System();
    services.programFolder = QString::fromLocal8Bit(argv[1]);
    services.startProgram = [](const QString&) {};
    TForm1 window(services);
    QTimer::singleShot(0, &window, [&window] {
        window.btnRecord->Click();
        std::printf("%s\n", window.FileName().toLocal8Bit().constData());
        std::fflush(stdout);
    });
    return application.exec();
}
