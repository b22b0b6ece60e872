#pragma once

#include <QString>

namespace platform {

// Whether the program in `programFolder` whose desktop entry is "<desktopId>.desktop" runs from an
// installation rather than from a build tree. Installed, the entry lies in the data folder of the
// same prefix (<prefix>/share/applications beside <prefix>/bin, for any prefix and DESTDIR);
// a build tree has none. An installed program writes nothing into its installation.
bool IsInstalled(const QString& programFolder, const QString& desktopId);

}  // namespace platform
