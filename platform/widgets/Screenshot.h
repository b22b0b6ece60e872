#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform::widgets {

// Brings the page of a window with this name to the front; false when it has no such page.
using ShowPage = std::function<bool(const QString& page)>;

// How the project's screenshot script photographs a program: when the environment names a file
// (VESK_SCREENSHOT=<file.png>), the window is grabbed into it once VESK_SCREENSHOT_DELAY
// milliseconds (default 1500) have passed, and the program quits. A window of several pages
// passes `showPage`; VESK_SCREENSHOT_PAGE then names the page to photograph, and an unknown page
// ends the program with exit code 1 and a message on the standard error stream, without a grab.
// Without VESK_SCREENSHOT, nothing happens.
void ScreenshotOnRequest(QWidget& window, ShowPage showPage = {});

}  // namespace platform::widgets
