// Veskcodecs: the audio information program.

#include "audioinfo/MainForm.h"
#include "platform/system/Application.h"
#include "platform/widgets/Screenshot.h"

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    QApplication::setApplicationName("Veskaudiocodecs");
    application.QuitOnTerminationSignals();
    TfmMain fmMain;
    fmMain.show();
    platform::widgets::ScreenshotOnRequest(
        fmMain, [&fmMain](const QString& page) { return fmMain.ShowPage(page); });
    return QApplication::exec();
}
