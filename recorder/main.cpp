// Veskrecorder: records, monitors, plays and converts WAV files, and starts its companions
// veskSRec and Veskcodecs from its own folder. Its command line holds only --help and --version.

#include "platform/system/Application.h"
#include "platform/system/CommandLine.h"
#include "platform/widgets/DesktopIdentity.h"
#include "platform/widgets/Screenshot.h"
#include "recorder/MainForm.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

const QString Description = QStringLiteral(
    "Records sound into WAV files, with calibrated level meters, an oscilloscope, playback, "
    "format conversion and a mixer panel; starts veskSRec beside it.");

// The screenshot script's pages of the recorder are its modes: "monitoring" (as it starts),
// "recording", and "playing" (six seconds recorded, then played back); and the overlays laid
// over the oscilloscope while it monitors, "scope" and "spectrum".
bool ShowMode(TForm1& window, const QString& mode)
{
    if (mode == "monitoring")
        return true;
    if (mode == "scope" || mode == "spectrum") {
        (mode == "scope" ? window.Image1 : window.Image2)->Click();
        return true;
    }
    if (mode != "recording" && mode != "playing")
        return false;
    window.btnRecord->Click();
    if (mode == "playing") {
        QTimer::singleShot(6000, &window, [&window] {
            window.btnHalt->Click();
            window.btnPlay->Click();
        });
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication::setApplicationName("Veskrecorder");
    platform::AnswerHelpAndVersion(argc, argv, Description);
    platform::Application application(argc, argv);
    platform::RefuseArguments(Description);
    application.setApplicationDisplayName("Veskrecorder");
    platform::widgets::SetDesktopIdentity(VESK_DESKTOP_ID);
    // Interrupted, the window still stops its capture and completes the file.
    application.QuitOnTerminationSignals();

    TForm1::Services services = TForm1::Services::System();
    // Photographed, the program runs alone in a folder of its own: companions started now would
    // outlive the picture, and its files would be left behind.
    std::unique_ptr<QTemporaryDir> photoFolder;
    if (qEnvironmentVariableIsSet("VESK_SCREENSHOT")) {
        // The picture's name is taken from where the program was started.
        qputenv(
            "VESK_SCREENSHOT",
            QFileInfo(qEnvironmentVariable("VESK_SCREENSHOT")).absoluteFilePath().toLocal8Bit());
        services.startProgram = [](const QString&) {};
        photoFolder = std::make_unique<QTemporaryDir>();
        services.programFolder = photoFolder->path();
        QDir::setCurrent(photoFolder->path());
    }
    TForm1 window(services);
    window.show();
    platform::widgets::ScreenshotOnRequest(
        window, [&window](const QString& mode) { return ShowMode(window, mode); });
    return application.exec();
}
