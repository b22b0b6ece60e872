/*
 * Runs the command-line tools the tests check files with, each through QProcess. RunTool blocks
 * until the program ends, then turns any failure into a non-fatal test failure and still returns
 * what the program printed. ProbeAudio runs ffprobe in JSON mode and reads the first audio
 * stream's fields. ExtractAudioBytes has ffmpeg copy that stream's raw payload to standard output.
 */
#include "tests/support/ExternalTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // If the program never starts, the wait for its end is skipped; 10 s to start, 60 s to finish.
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(60000);
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    // EXPECT, not ASSERT, so the caller continues with whatever output there was.
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " " << arguments.join(' ').toStdString()
        << " failed: " << process.errorString().toStdString() << "\n"
        << errors.toStdString();
    return output;
}

ProbedAudio ProbeAudio(const QString& path)
{
    const QByteArray json =
        RunTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_streams",
                            "-count_packets", "-of", "json", path});
    // Output that is not JSON gives an empty array, which is reported below and leaves every field
    // at zero.
    const QJsonArray streams = QJsonDocument::fromJson(json).object().value("streams").toArray();
    ProbedAudio probed;
    if (streams.isEmpty()) {
        ADD_FAILURE() << "ffprobe found no audio in " << path.toStdString();
        return probed;
    }
    const QJsonObject stream = streams.first().toObject();
    probed.codecName = stream.value("codec_name").toString();
    // ffprobe writes the tag as a hexadecimal string, and sample_rate also comes as a string,
    // unlike channels.
    probed.formatTag = stream.value("codec_tag").toString().toInt(nullptr, 16);
    probed.sampleRate = stream.value("sample_rate").toString().toInt();
    probed.channels = stream.value("channels").toInt();
    probed.bitsPerSample = stream.value("bits_per_sample").toInt();
    probed.samples = stream.value("duration_ts").toVariant().toLongLong();
    return probed;
}

QByteArray ExtractAudioBytes(const QString& path)
{
    // "-f data -" writes the copied stream unwrapped to standard output.
    return RunTool("ffmpeg",
                   {"-v", "error", "-i", path, "-map", "0:a:0", "-c:a", "copy", "-f", "data", "-"});
}

}  // namespace testsupport
