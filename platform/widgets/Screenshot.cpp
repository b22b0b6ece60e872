#include "platform/widgets/Screenshot.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace platform::widgets {

void ScreenshotOnRequest(QWidget& window)
{
    const QString file = qEnvironmentVariable("VESK_SCREENSHOT");
    if (file.isEmpty())
        return;
    bool valid = false;
    const int delay = qEnvironmentVariableIntValue("VESK_SCREENSHOT_DELAY", &valid);
    QTimer::singleShot(valid ? delay : 1500, &window, [&window, file] {
        window.grab().save(file);
        QApplication::quit();
    });
}

}  // namespace platform::widgets
