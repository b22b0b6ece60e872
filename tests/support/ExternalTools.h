#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace testsupport {

// Runs a program of the test machine (sox, ffmpeg, ffprobe) and returns its standard output.
// A program that is missing, fails or takes more than a minute fails the calling test.
QByteArray RunTool(const QString& program, const QStringList& arguments);

// What ffprobe, an independent reader, makes of the first audio stream of a file.
struct ProbedAudio {
    QString codecName;  // e.g. "pcm_s16le", "mp3"
    int formatTag = 0;  // the file's format tag
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::int64_t samples = 0;  // frames per channel, from the stream's duration
};
ProbedAudio ProbeAudio(const QString& path);

// The audio payload of a file as ffmpeg extracts it without decoding (for PCM: the data bytes).
QByteArray ExtractAudioBytes(const QString& path);

}  // namespace testsupport
