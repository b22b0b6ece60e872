/*
 * Runs a program from an absolute path in a detached process.
 */
#include "platform/system/ProgramStart.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace platform {

bool StartProgram(const QString& folder, const QString& name)
{
    const QString program = QDir(folder).absoluteFilePath(name);
    // A missing or non-executable file returns false without attempting a start.
    if (!QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(program, {});
}

}  // namespace platform
