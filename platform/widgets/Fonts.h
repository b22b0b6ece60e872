#pragma once

#include <QFont>

namespace platform::widgets {

// The suite's font: Trebuchet MS where it is installed, else a close sans-serif; `pixels` high.
QFont TrebuchetFont(int pixels);

}  // namespace platform::widgets
