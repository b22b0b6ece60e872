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
    TForm1::Services services = TForm1::Services::System();
    // Photographed alone: companions started now would outlive the picture.
    if (qEnvironmentVariableIsSet("VESK_SCREENSHOT"))
        services.startProgram = [](const QString&) {};
    TForm1 window(services);
    window.show();
    platform::widgets::ScreenshotOnRequest(window);
    return application.exec();
}
