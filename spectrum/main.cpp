// veskSRec: the live spectrum analyser. Its command line holds only --help and --version.

#include "platform/capture/pulse/PulseCaptureSystem.h"
#include "platform/system/Application.h"
#include "platform/system/CommandLine.h"
#include "platform/widgets/DesktopIdentity.h"
#include "platform/widgets/Screenshot.h"
#include "spectrum/MainForm.h"

namespace {

const QString Description = QStringLiteral(
    "Shows the octave-band spectrum of the two input channels live, and records them into a WAV "
    "file on request.");

}  // namespace

int main(int argc, char** argv)
{
    QApplication::setApplicationName("veskSRec");
    // Help and version are answered before the application object is created, while every other
    // argument is refused only after it exists.
    platform::AnswerHelpAndVersion(argc, argv, Description);
    platform::Application application(argc, argv);
    platform::RefuseArguments(Description);
    application.setApplicationDisplayName("Veskspectrum");
    platform::widgets::SetDesktopIdentity(VESK_DESKTOP_ID);
    application.QuitOnTerminationSignals();
    // The capture system is declared before the window, so it outlives the TMainForm that keeps a
    // reference to it.
    platform::capture::PulseCaptureSystem capture;
    TMainForm window(capture);
    window.show();
    platform::widgets::ScreenshotOnRequest(window);
    // This returns the event loop's exit code. The window is destroyed afterwards, and the capture
    // system after the window.
    return application.exec();
}
