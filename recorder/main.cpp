// Veskrecorder: records, monitors, plays and converts WAV files, and starts its companions
// veskSRec and Veskcodecs from its own folder. It reads no command line.

#include "platform/system/Application.h"
#include "platform/widgets/Screenshot.h"
#include "recorder/MainForm.h"

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    application.setApplicationName("Veskrecorder");
    application.setApplicationDisplayName("Veskrecorder");
    // Interrupted, the window still stops its capture and completes the file.
    application.QuitOnTerminationSignals();
    TForm1 window;
    window.show();
    platform::widgets::ScreenshotOnRequest(window);
    return application.exec();
}
