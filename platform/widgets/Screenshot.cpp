/*
 * Arms a one-time grab of the window, driven only by environment variables; the program quits once
 * the picture is saved. Both exits go through timers because the event loop has not started yet.
 */
#include "platform/widgets/Screenshot.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace platform::widgets {

void ScreenshotOnRequest(QWidget& window, ShowPage showPage)
{
    const QString file = qEnvironmentVariable("VESK_SCREENSHOT");
    if (file.isEmpty())
        return;
    const QString page = qEnvironmentVariable("VESK_SCREENSHOT_PAGE");
    if (!page.isEmpty() && !(showPage && showPage(page))) {
        std::fprintf(stderr, "The window has no page \"%s\" to photograph.\n", qPrintable(page));
        // Once the event loop runs: quitting before it starts would be lost.
        QTimer::singleShot(0, &window, [] { QApplication::exit(1); });
        return;
    }
    bool valid = false;
    const int delay = qEnvironmentVariableIntValue("VESK_SCREENSHOT_DELAY", &valid);
    // When the delay variable is unset or not a number, valid stays false and the wait is 1500 ms.
    // Tying the timer to the window drops it if the window is destroyed first.
    QTimer::singleShot(valid ? delay : 1500, &window, [&window, file] {
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "Cannot write the screenshot %s.\n", qPrintable(file));
            // exit(1) rather than quit, which exits with 0, so that the script sees the failure.
            QApplication::exit(1);
            return;
        }
        QApplication::quit();
    });
}

}  // namespace platform::widgets
