#pragma once

#include <QIcon>
#include <QString>

namespace platform::widgets {

// A program's icon from its scalable drawing (an SVG file or Qt resource), rendered at the sizes
// that window managers, task bars and switchers ask for. Drawn by Qt's SVG renderer, so that it
// needs neither an icon theme nor Qt's SVG icon plugin at run time. A null icon when the file is
// missing or not an SVG drawing.
QIcon ProgramIcon(const QString& svgFile);

// Tells the desktop which program this is: its desktop entry "<desktopId>.desktop", by which
// desktops match its windows to their menu entry, and its windows' icon, drawn from the Qt
// resource ":/icons/<desktopId>.svg". Call once the application object exists.
void SetDesktopIdentity(const QString& desktopId);

}  // namespace platform::widgets
