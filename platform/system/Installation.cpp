#include "platform/system/Installation.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

bool IsInstalled(const QString& programFolder, const QString& desktopId)
{
    // VESK_DESKTOP_ENTRY_FOLDER: the install rules' folder of desktop entries, relative to their
    // folder of programs ("../share/applications").
    const QString entry = QDir(programFolder)
                              .filePath(QStringLiteral(VESK_DESKTOP_ENTRY_FOLDER "/") + desktopId
                                        + QStringLiteral(".desktop"));
    return QFileInfo(entry).isFile();
}

}  // namespace platform
