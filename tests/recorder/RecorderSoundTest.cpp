// The recorder window on the test sound server (./test.sh): its default output is a null sink
// whose monitor is the default input, so a signal played into it comes back sample for sample.
// Recording, playing a recording back, losing the server, and killing the program.

#include "deaudio/TdeAudioDevice.h"
#include "deaudio/TdeAudioIn.h"
#include "platform/audio/pulse/PulseWaveService.h"
#include "recorder/MainForm.h"
#include "recorder/RecordingFiles.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/Loopback.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using testsupport::LoopbackPlayer;
using testsupport::LoopbackSignal;
using testsupport::RunEventsFor;
using testsupport::RunEventsUntil;

namespace {

constexpr int OneBufferFrames = 8001;  // a capture buffer of the start-up settings
constexpr qint64 OneSecondBytes = 192000;

// The process's resident memory in KiB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The audio of a complete 16-bit PCM WAV file of the recorder (44-byte header), after checking
// that its RIFF sizes describe the whole file.
QByteArray CompletePcm(const QString& path)
{
    const QByteArray file = testsupport::ReadFile(path);
    EXPECT_EQ(file.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), quint32(file.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 40), quint32(file.size() - 44));
    return file.mid(44);
}

qint64 SoxiSamples(const QString& path)
{
    return testsupport::RunTool("soxi", {"-s", path}).trimmed().toLongLong();
}

class RecorderSound : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::SoundServerReachable());
        QDir().mkpath(dir.File("program"));
        previousDirectory = QDir::currentPath();
        QDir::setCurrent(dir.File(""));
        testsupport::TakeEventErrors();
    }
    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(previousDirectory);
    }
    TForm1& Open()
    {
        TForm1::Services services = TForm1::Services::System();
        services.programFolder = dir.File("program");
        services.startProgram = [](const QString&) {};
        services.saveDialog = [this](QWidget*, const QString&, const QString&) {
            return saveAnswer;
        };
        form = std::make_unique<TForm1>(services);
        return *form;
    }
    bool Written(qint64 bytes) const
    {
        return form->RecordWriter() && form->RecordWriter()->BytesWritten() >= bytes;
    }

    testsupport::TestDir dir;
    QString previousDirectory;
    std::optional<QString> saveAnswer;  // the save dialog's answer
    std::unique_ptr<TForm1> form;
};

}  // namespace

// A signal played into the server while the window records comes back whole: no gap, no
// repeat, nothing lost; the file is as long as the time recorded, within one buffer, and the
// process's memory stays flat. VESK_RECORDER_SECONDS sets the length (default 15; the soak
// script runs 600).
TEST_F(RecorderSound, RecordsAPlayedSignalWithoutGapsAndWithFlatMemory)
{
    const int seconds = qEnvironmentVariableIntValue("VESK_RECORDER_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VESK_RECORDER_SECONDS")
                            : 15;
    const LoopbackSignal signal(seconds);
    TForm1& window = Open();
    ASSERT_EQ(window.Mode(), rmCapturing) << "monitoring";
    window.btnRecord->Click();
    // The test server's monitor can take a while to deliver its first block (its null sink
    // sleeps for up to two seconds when idle); the time recorded counts from that block on.
    ASSERT_TRUE(RunEventsUntil([&] { return Written(1); }, 5s)) << "the input delivers";
    const qint64 firstBlock = window.RecordWriter()->BytesWritten() / 4;
    QElapsedTimer recording;
    recording.start();
    LoopbackPlayer player(signal.Bytes());
    player.Start();
    RunEventsFor(3s);
    const long residentAfterStart = ResidentKiB();
    ASSERT_TRUE(
        RunEventsUntil([&] { return player.finished; }, std::chrono::seconds(seconds + 10)));
    RunEventsFor(500ms);
    const long residentAtEnd = ResidentKiB();
    const qint64 recordedMilliseconds = recording.elapsed();
    const QString file = window.FileName();
    window.btnHalt->Click();
    EXPECT_EQ(window.deAudioIn->Overruns(), 0u);

    const QByteArray pcm = CompletePcm(file);
    const std::optional<int> start = testsupport::FindSignal(pcm, signal);
    ASSERT_TRUE(start) << "the signal's start is in the recording";
    const testsupport::SignalComparison comparison =
        testsupport::CompareWithSignal(pcm, *start, signal);
    EXPECT_EQ(comparison.wrong, 0)
        << "first differing frame " << comparison.firstWrong << " of " << signal.frames;
    // The stop drops the buffer being filled; the server may hand over the first blocks at once.
    const qint64 frames = pcm.size() / 4;
    const qint64 recordedFrames = firstBlock + recordedMilliseconds * 48;
    EXPECT_LE(frames, recordedFrames + OneBufferFrames);
    EXPECT_GE(frames, recordedFrames - OneBufferFrames - 48 * 50)
        << "within one buffer of the time recorded";
    EXPECT_EQ(SoxiSamples(file), frames);
    std::printf("Recorded %lld frames in %lld ms; resident memory %ld KiB after the start, %ld KiB "
                "at the end\n",
                static_cast<long long>(frames), static_cast<long long>(recordedMilliseconds),
                residentAfterStart, residentAtEnd);
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory in quarantine: memory is judged without it.
    EXPECT_LT(residentAtEnd - residentAfterStart, 2048) << "KiB grown while recording";
#endif
    EXPECT_TRUE(testsupport::TakeEventErrors().empty());
}

// A recording played back by the window comes out of the server as it went in, and the playback
// ends by itself.
TEST_F(RecorderSound, PlayingARecordingBackGivesTheRecordedSignal)
{
    const LoopbackSignal signal(3);
    TForm1& window = Open();
    window.btnRecord->Click();
    ASSERT_TRUE(RunEventsUntil([&] { return Written(1); }, 5s));
    LoopbackPlayer player(signal.Bytes());
    player.Start();
    ASSERT_TRUE(RunEventsUntil([&] { return player.finished; }, 15s));
    RunEventsFor(300ms);
    window.btnHalt->Click();
    const QString recorded = window.FileName();

    TdeAudioIn capture(nullptr);
    capture.SetFormat(testsupport::PcmFormat(1, 2, 48000, 16));
    capture.SetBufferCount(16);
    capture.SetBufferSize(32000);
    QByteArray heard;
    capture.SetOnAudioRecorded([&heard](QObject*, const void* data, std::int32_t size) {
        heard.append(static_cast<const char*>(data), size);
    });
    capture.Open();
    ASSERT_TRUE(RunEventsUntil([&] { return !heard.isEmpty(); }, 5s));
    window.btnPlay->Click();
    EXPECT_EQ(window.Mode(), rmPlaying);
    ASSERT_TRUE(RunEventsUntil([&] { return window.Mode() == rmStopped; }, 20s))
        << "the playback ends by itself";
    RunEventsFor(500ms);
    capture.Close();

    const std::optional<int> start = testsupport::FindSignal(heard, signal);
    ASSERT_TRUE(start) << "the recorded signal is heard";
    EXPECT_EQ(testsupport::CompareWithSignal(heard, *start, signal).wrong, 0);
    EXPECT_EQ(window.edStatus->text(), "stopped");
    EXPECT_TRUE(testsupport::TakeEventErrors().empty());
}

// The sound server goes away during a recording: the window shows the error, stops, and the
// file holds what was recorded, complete and readable.
TEST_F(RecorderSound, LosingTheServerEndsTheRecordingWithACompleteFile)
{
    testsupport::PrivateSoundServer server;
    ASSERT_FALSE(server.Address().empty());
    platform::audio::PulseWaveService service(server.Address());
    const platform::audio::ScopedWaveService scoped(service);

    TForm1& window = Open();
    window.btnRecord->Click();
    ASSERT_TRUE(RunEventsUntil([&] { return Written(OneSecondBytes); }, 5s));
    server.Kill();
    ASSERT_TRUE(RunEventsUntil([&] { return window.Mode() == rmStopped; }, 5s));
    EXPECT_EQ(testsupport::TakeEventErrors(),
              std::vector<std::string>{
                  "The audio input device is no longer available; recording has stopped."});
    EXPECT_EQ(window.edStatus->text(), "stopped");
    EXPECT_EQ(window.TopPicture(160), window.btnPlay) << "the recording can be played";
    const QByteArray pcm = CompletePcm(window.FileName());
    EXPECT_GE(pcm.size(), OneSecondBytes);
    EXPECT_EQ(SoxiSamples(window.FileName()), pcm.size() / 4);
    form.reset();
}

// Save as during a recording (the picture stays offered from the take before) first ends the
// recording as the stop picture does: the copy holds the whole take, complete, and the window
// goes on with the copy.
TEST_F(RecorderSound, SaveAsDuringARecordingCopiesTheWholeTake)
{
    TForm1& window = Open();
    window.btnRecord->Click();
    ASSERT_TRUE(RunEventsUntil([&] { return Written(1); }, 5s));
    window.btnHalt->Click();
    window.btnRecord->Click();
    ASSERT_EQ(window.TopPicture(200), window.btnSave) << "offered while recording";
    ASSERT_TRUE(RunEventsUntil([&] { return Written(3 * OneSecondBytes / 2); }, 10s));
    const QString recording = window.FileName();

    saveAnswer = dir.File("copy.wav");
    window.btnSave->Click();
    EXPECT_EQ(window.Mode(), rmStopped);
    EXPECT_EQ(window.FileName(), *saveAnswer);
    EXPECT_EQ(window.Label3A->text(), *saveAnswer);
    EXPECT_EQ(window.edStatus->text(), "saved");
    RunEventsFor(500ms);
    const QByteArray take = CompletePcm(recording);
    EXPECT_GE(take.size(), 3 * OneSecondBytes / 2);
    EXPECT_EQ(testsupport::ReadFile(*saveAnswer), testsupport::ReadFile(recording))
        << "the copy is as long as the recording";
    EXPECT_EQ(SoxiSamples(*saveAnswer), take.size() / 4);
    EXPECT_TRUE(testsupport::TakeEventErrors().empty());
}

// A termination signal (a logout, Ctrl+C) during a recording, while a message box waits for a
// click: the box closes, the recording is completed and the program ends within a second.
TEST_F(RecorderSound, ATerminationSignalCompletesTheRecordingWhileAMessageBoxIsOpen)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    testsupport::LogMessageBoxes(environment);
    program.setProcessEnvironment(environment);
    program.start(RECORD_HELPER, {dir.File("program"), "A message that waits for a click."});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(RunEventsUntil([&] { return program.canReadLine(); }, 15s));
    const QString file = QString::fromLocal8Bit(program.readLine()).trimmed();
    QByteArray log;
    ASSERT_TRUE(testsupport::WaitForMessageBox(program, 15s, log)) << log.toStdString();
    ASSERT_TRUE(
        RunEventsUntil([&] { return QFile(file).size() >= 44 + 3 * OneSecondBytes / 2; }, 15s));

    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_LT(ending.elapsed(), 1000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray pcm = CompletePcm(file);
    EXPECT_GE(pcm.size(), 3 * OneSecondBytes / 2);
    EXPECT_EQ(SoxiSamples(file), pcm.size() / 4);
}

// Killed during a recording (no chance to finish the file), the program leaves a WAV file that
// soxi reads, lacking at most the last second of what reached the disk.
TEST_F(RecorderSound, AKilledRecordingIsReadableUpToItsLastSecond)
{
    QProcess program;
    program.start(RECORD_HELPER, {dir.File("program")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(RunEventsUntil([&] { return program.canReadLine(); }, 15s))
        << program.readAllStandardError().toStdString();
    const QString file = QString::fromLocal8Bit(program.readLine()).trimmed();
    ASSERT_TRUE(file.startsWith(dir.File("program"))) << file.toStdString();
    // Three and a half seconds in: between two refreshes of the sizes.
    ASSERT_TRUE(
        RunEventsUntil([&] { return QFile(file).size() >= 44 + 7 * OneSecondBytes / 2; }, 15s));
    program.kill();
    ASSERT_TRUE(program.waitForFinished());
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);

    const qint64 onDisk = QFile(file).size() - 44;
    const qint64 readable = SoxiSamples(file) * 4;
    EXPECT_LE(readable, onDisk);
    EXPECT_GE(readable, onDisk - OneSecondBytes) << "at most the last second is missing";
    EXPECT_GT(readable, 0);
}

// Under a file-size limit (ulimit -f) the program is not killed by the limit's signal: the write
// fails, the recorder reports "Error writing audio file." naming the file, and stops, and the file
// is complete up to the last block that fitted.
TEST_F(RecorderSound, AFileSizeLimitEndsTheRecordingWithTheWriteError)
{
    constexpr rlim_t Limit = 3 * OneSecondBytes;
    QProcess program;
    program.setWorkingDirectory(dir.File(""));
    program.setChildProcessModifier([] {
        const rlimit limit{Limit, Limit};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(RECORD_HELPER, {dir.File("program")});
    ASSERT_TRUE(program.waitForStarted());
    QStringList lines;
    const bool reported = RunEventsUntil(
        [&] {
            while (program.canReadLine())
                lines << QString::fromLocal8Bit(program.readLine()).trimmed();
            return lines.size() >= 2;
        },
        30s);
    EXPECT_EQ(program.state(), QProcess::Running) << "killed: " << program.exitCode();
    program.kill();
    program.waitForFinished();
    ASSERT_TRUE(reported) << lines.join('\n').toStdString()
                          << program.readAllStandardError().toStdString();
    const QString file = lines[0];
    EXPECT_EQ(lines[1], "error: Error writing audio file. " + recording::RecordingLeftNote(file));
    const qint64 size = QFile(file).size();
    EXPECT_LE(size, qint64(Limit));
    EXPECT_GT(size, qint64(Limit) - OneSecondBytes);
    EXPECT_EQ(SoxiSamples(file) * 4, size - 44) << "a complete WAV file";
}
