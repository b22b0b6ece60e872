// veskSRec: the live spectrum analyser. It reads no command line.

#include "platform/capture/pulse/PulseCaptureSystem.h"
#include "platform/system/Application.h"
#include "platform/widgets/Screenshot.h"
#include "spectrum/MainForm.h"

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    application.setApplicationName("veskSRec");
    application.setApplicationDisplayName("Veskspectrum");
    application.QuitOnTerminationSignals();
    platform::capture::PulseCaptureSystem capture;
    TMainForm window(capture);
    window.show();
    platform::widgets::ScreenshotOnRequest(window);
    return application.exec();
}
