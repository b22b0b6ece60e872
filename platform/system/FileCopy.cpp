#include "platform/system/FileCopy.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

bool CopyFileReplacing(const QString& source, const QString& destination)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QSaveFile output(destination);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    // 1 MiB at a time: a recording of hours is never held in memory whole.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = input.read(block.data(), block.size());
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (output.write(block.constData(), read) != read)
            return false;
    }
    return output.commit();
}

}  // namespace platform
