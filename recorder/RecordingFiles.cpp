#include "recorder/RecordingFiles.h"

#include "platform/system/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace recording {

bool IsPlayable(const QString& fileName)
{
    return fileName != LevelsFileName && QFileInfo::exists(fileName);
}

QString BaseName(const QTime& time)
{
    return QString::number(time.hour()) + QString::number(time.minute())
           + QString::number(time.second());
}

QString Folder(const QString& programFolder, bool installed)
{
    const QFileInfo program(programFolder);
    if (!installed && program.isDir() && program.isWritable())
        return program.absoluteFilePath();
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QDir::homePath();
    QDir().mkpath(music);
    return music;
}

std::unique_ptr<platform::FileStream> CreateFile(const QString& folder, const QString& baseName)
{
    const QDir dir(folder);
    for (int suffix = 1;; ++suffix) {
        const QString name =
            suffix == 1 ? baseName + ".wav" : QString("%1-%2.wav").arg(baseName).arg(suffix);
        try {
            return std::make_unique<platform::FileStream>(dir.filePath(name),
                                                          platform::FileStream::Mode::CreateNew);
        } catch (const platform::FileExistsError&) {
            // Taken: the next suffix.
        }
    }
}

}  // namespace recording
