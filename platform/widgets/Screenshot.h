#pragma once

class QWidget;

namespace platform::widgets {

// How the project's screenshot script photographs a program: when the environment names a file
// (VESK_SCREENSHOT=<file.png>), the window is grabbed into it once VESK_SCREENSHOT_DELAY
// milliseconds (default 1500) have passed, and the program quits. Without it, nothing happens.
void ScreenshotOnRequest(QWidget& window);

}  // namespace platform::widgets
