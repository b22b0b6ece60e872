// Veskcodecs: the audio information program. Its command line holds only --help and --version.

#include "audioinfo/MainForm.h"
#include "platform/system/Application.h"
#include "platform/system/CommandLine.h"
#include "platform/widgets/DesktopIdentity.h"
#include "platform/widgets/Screenshot.h"

namespace {

const QString Description = QStringLiteral(
    "Shows the sound devices, the installed codecs with their formats, and the free space of the "
    "drives.");

}  // namespace

int main(int argc, char** argv)
{
    QApplication::setApplicationName("Veskaudiocodecs");
    // Runs on the raw argc and argv before the application object exists, with the same
    // description the refusal below uses.
    platform::AnswerHelpAndVersion(argc, argv, Description);
    platform::Application application(argc, argv);
    platform::RefuseArguments(Description);
    platform::widgets::SetDesktopIdentity(VESK_DESKTOP_ID);
    application.QuitOnTerminationSignals();
    TfmMain fmMain;
    fmMain.show();
    // The page callback captures fmMain by reference; it stays valid because the form lives in
    // main until the event loop returns.
    platform::widgets::ScreenshotOnRequest(
        fmMain, [&fmMain](const QString& page) { return fmMain.ShowPage(page); });
    // The event loop's exit code becomes the process status.
    return QApplication::exec();
}
