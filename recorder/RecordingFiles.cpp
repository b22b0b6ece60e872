/*
 * Decides where recordings go and what they are called, and recognises the levels file that
 * monitoring rewrites. Folder chooses the program's folder or the music folder, BaseName and
 * CreateFile give a new recording a free name, and IsLevelsFile and IsPlayable keep the levels
 * file out of saving and playing.
 */
#include "recorder/RecordingFiles.h"

#include "platform/system/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>

namespace recording {

std::int64_t LevelsFileLimit(std::uint32_t avgBytesPerSec)
{
    // A format that states no rate gets the largest int64, meaning no limit. Otherwise the product
    // is taken in 64 bits: at 192,000 bytes per second it is 115,200,000 bytes.
    if (avgBytesPerSec == 0)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t{avgBytesPerSec} * LevelsFileSeconds;
}

bool IsLevelsFile(const QString& path)
{
    // The folders are compared as they really are (links and "..", resolved), the names as given.
    const auto where = [](const QString& file) {
        const QFileInfo info(file);
        // canonicalFilePath is empty when the folder does not exist, and then `where` returns an
        // empty string.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return folder.isEmpty() ? QString() : QDir(folder).filePath(info.fileName());
    };
    const QString levels = where(LevelsFileName);
    // Requiring a non-empty `levels` keeps two unresolvable paths, both empty, from counting as a
    // match.
    return !levels.isEmpty() && where(path) == levels;
}

QString LevelsFileRefusal(const QString& path)
{
    return QString("Cannot save as %1: level monitoring rewrites that file. Please choose another "
                   "name.")
        .arg(path);
}

QString MonitoringWithoutFileNote()
{
    return QString("The levels are monitored without writing %1.").arg(LevelsFileName);
}

QString RecordingLeftNote(const QString& path)
{
    return QString("The recording %1 holds what was recorded before the error.").arg(path);
}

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
    // The program's folder is used only when it is not installed and is a writable directory;
    // otherwise the music folder, or the home folder when none is configured.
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
    // Suffix 1 takes the plain name, e.g. "957.wav", then "957-2.wav", "957-3.wav"; only
    // FileExistsError moves on, and any other error leaves the loop.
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
