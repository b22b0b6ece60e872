#pragma once

#include "platform/system/FileStream.h"

#include <QString>
#include <QTime>

#include <cstdint>
#include <memory>

// Where the recorder's files go and what they are called.
namespace recording {

// The file that level monitoring rewrites, in the current directory.
inline const QString LevelsFileName = QStringLiteral("levels.wav");

// Monitoring starts its file afresh whenever it holds this much audio, so that an open recorder
// keeps at most ten minutes on disk and never reaches the size limit of a WAV file.
constexpr int LevelsFileSeconds = 600;
// The audio bytes "levels.wav" holds at most, at the recording format's byte rate; no limit for a
// format that states no rate.
std::int64_t LevelsFileLimit(std::uint32_t avgBytesPerSec);

// Whether `path` names the file that monitoring rewrites (the current directory's "levels.wav"),
// however it is written: a copy saved there would be emptied at the next start.
bool IsLevelsFile(const QString& path);

// The message of save as refused on the monitoring file.
QString LevelsFileRefusal(const QString& path);
// The second lines, after the error's own, when monitoring goes on without its file and when a
// recording ends at an error.
QString MonitoringWithoutFileNote();
QString RecordingLeftNote(const QString& path);

// A file can be played (and saved, and converted) when it exists and its name is not exactly
// "levels.wav"; a path that ends in it is playable.
bool IsPlayable(const QString& fileName);

// The name of a recording started at `time`: hour, minute and second in decimal without
// leading zeros or separators ("957" at 09:05:07). Different times can give one name.
QString BaseName(const QTime& time);

// The folder recordings go into: the program's folder when the program runs from a build tree
// and its folder can be written; otherwise the user's music folder (created when missing), as
// configured in the user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs, XDG_MUSIC_DIR). An
// installed program never writes into its installation, even where it could (as root).
QString Folder(const QString& programFolder, bool installed);

// Creates a new recording file "<base>.wav" in `folder`. When that name exists, "-2", "-3", ...
// goes before ".wav": an existing file is never replaced. Creation is exclusive, so a name is
// never shared with another writer. Raises platform::FileOpenError when the folder refuses.
std::unique_ptr<platform::FileStream> CreateFile(const QString& folder, const QString& baseName);

}  // namespace recording
