// The recorder window on a scripted wave service: the test decides when each buffer is recorded
// or played. Start-up, the transport pictures, the status line, recording, pause, playback,
// save as, the companions, and what happens when a device goes away.

#include "recorder/MainForm.h"
#include "deaudio/TdeAudioDevice.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/FileStream.h"
#include "recorder/RecordingFiles.h"
#include "tests/deaudio/CodecFormats.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/RiffBytes.h"
#include "tests/support/ScriptedMixerService.h"
#include "tests/support/ScriptedWaveService.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QtEndian>

#include <bit>
#include <cstring>

using enum TransportPicture;
using testsupport::ReportedErrors;
using namespace std::chrono_literals;

namespace {

// One capture buffer of the start-up settings: a sixth of a second of 48 kHz stereo, plus one
// frame (32004 bytes).
const QByteArray Block = testsupport::SinePcm16(48000, 2, 8001);

// Two passes: anything posted while the first pass runs is delivered by the second, before the
// caller checks the window.
void Drain()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Builds the capabilities of a fake stereo device; the start-up test shows how the version is
// read, with 0x1005 appearing as "driver 16.5".
platform::audio::WaveOutCaps Device(const char* name, std::uint32_t version)
{
    platform::audio::WaveOutCaps caps{};
    caps.driverVersion = version;
    std::strncpy(caps.name, name, sizeof caps.name);
    caps.channels = 2;
    return caps;
}

// The window colours its status text by mode: the tests expect red while monitoring or recording,
// green while playing and grey when stopped or saved.
QColor StatusColour(const TForm1& form)
{
    return form.edStatus->palette().color(QPalette::Text);
}

// Writes a 16-bit PCM WAV file with our own writer.
void WriteWave(const QString& path, int rate, int channels, const QByteArray& pcm)
{
    // Writes a PCM file with 16-bit samples through the recorder's own writer, so playback tests
    // start from a file whose layout is known.
    platform::FileStream file(path, platform::FileStream::Mode::Create);
    TdeRIFFAudioWriter writer(file);
    writer.SetFormat(testsupport::PcmFormat(1, std::uint16_t(channels), std::uint32_t(rate), 16));
    writer.WriteAudio(pcm.constData(), pcm.size());
}

// The audio bytes of a WAV file that the recorder wrote (a 44-byte header for PCM).
QByteArray PcmData(const QString& path)
{
    // In a PCM header, "data" sits at byte 36 and its size at byte 40, and the RIFF size at byte 4
    // counts everything after the first 8 bytes. For example, one Block of 32004 bytes gives a
    // 32048-byte file, a data size of 32004 and a RIFF size of 32040.
    const QByteArray file = testsupport::ReadFile(path);
    EXPECT_EQ(file.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 40), quint32(file.size() - 44))
        << "the data size is complete";
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), quint32(file.size() - 8));
    return file.mid(44);
}

class RecorderWindow : public testing::Test {
protected:
    RecorderWindow()
    {
        // Two inputs and one output. The window takes the last input, so its labels show
        // "Microphone" and that device's driver version.
        service.inputs = {Device("Line In", 0x0302), Device("Microphone", 0x1005)};
        service.outputs = {Device("Speakers", 0x1005)};
        // Cleared, then reloaded, so the device lists come from this fixture's scripted service
        // and not from an earlier test.
        ClearAudioDevices();
        LoadAudioDevices();
        // "program" stands in as the program folder where recordings go; "current" becomes the
        // working directory, where monitoring writes levels.wav.
        QDir().mkpath(dir.File("program"));
        QDir().mkpath(dir.File("current"));
        previousDirectory = QDir::currentPath();
        QDir::setCurrent(dir.File("current"));
        // Starts each test with no reported errors, so tests can check that their own steps report
        // none.
        ReportedErrors().clear();
    }
    ~RecorderWindow() override
    {
        // The window is destroyed first, while the scripted services and the "current" working
        // directory still exist, so its closing work runs against them. Any event errors raised on
        // the way are then taken, so they do not carry over to the next test.
        form.reset();
        testsupport::TakeEventErrors();
        QDir::setCurrent(previousDirectory);
        ClearAudioDevices();
    }

    TForm1& Open()
    {
        TForm1::Services services;
        // Reads the fixture's clock: advancing `clock` drives both the recording's file name and
        // the elapsed time on the status line.
        services.now = [this] { return clock; };
        services.programFolder = dir.File("program");
        // Companion programs are only recorded by name, never launched.
        services.startProgram = [this](const QString& program) { started << program; };
        // The save dialog records its title and returns `answer`. An empty optional stands for a
        // cancelled dialog.
        services.saveDialog = [this](QWidget*, const QString& title, const QString&) {
            dialogTitles << title;
            return answer;
        };
        form = std::make_unique<TForm1>(services);
        return *form;
    }
    // The input's oldest buffer is filled and reported.
    void Record(const QByteArray& bytes)
    {
        ASSERT_TRUE(service.CompleteInput(bytes));
        Drain();
    }
    int Writes() const
    {
        // rfind at position 0 matches only at the start, so this counts the log entries that begin
        // with "OutWrite", one for each buffer handed to the output.
        return int(std::count_if(service.log.begin(), service.log.end(),
                                 [](const auto& call) { return call.rfind("OutWrite", 0) == 0; }));
    }
    // Plays every block the output holds until the window stops (at most `limit` blocks).
    void PlayToTheEnd(int limit = 200)
    {
        // Stops in any of three cases: the window leaves playback, the service has no output
        // buffer left to complete, or `limit` rounds have run.
        for (int i = 0; i < limit && form->Mode() == rmPlaying && service.CompleteOutput(); ++i)
            Drain();
    }
    QString ProgramFile(const QString& name) const
    {
        return QDir(dir.File("program")).filePath(name);
    }

    testsupport::ScriptedWaveService service;
    // Each scoped install is declared after the service it wraps, so it is destroyed before that
    // service, since members are destroyed in reverse order.
    platform::audio::ScopedWaveService scoped{service};
    // A mixer without lines: the window's mixer panel has nothing to show.
    testsupport::ScriptedMixerService mixerService;
    platform::mixer::ScopedMixerService scopedMixer{mixerService};
    testsupport::TestDir dir;
    QString previousDirectory;
    // At 07:08:09 the first recording is named 789.wav; one second later the name would be
    // 7810.wav.
    QDateTime clock{QDate(2026, 3, 4), QTime(7, 8, 9)};
    QStringList started;
    QStringList dialogTitles;
    std::optional<QString> answer;
    // Declared last, so even without the destructor's reset it would be destroyed before the
    // services it uses.
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(RecorderWindow, StartsMonitoringTheLevels)
{
    TForm1& form = Open();
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
    EXPECT_EQ(form.windowTitle(), "Veskrecorder");
    EXPECT_EQ(form.size(), QSize(819, 530));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0x30, 0x30, 0x30));

    EXPECT_EQ(form.Mode(), rmCapturing);
    // LevelsOnly is 1 while monitoring and 0 while recording or playing a chosen file.
    EXPECT_EQ(form.LevelsOnly, 1);
    EXPECT_EQ(form.FileName(), "levels.wav");
    // Monitoring's file name has no folder, so the file lands in the working directory the fixture
    // set.
    EXPECT_TRUE(QFile::exists(dir.File("current/levels.wav"))) << "in the current directory";
    EXPECT_EQ(form.edStatus->text(), "monitoring levels");
    EXPECT_EQ(StatusColour(form), QColor(0xDD, 0x00, 0x00)) << "red from the first update";
    EXPECT_TRUE(form.tmStatusBar->isActive());

    // The transport pictures sit at x positions 40 apart. TopPicture reports which of the pictures
    // stacked at a position is uppermost.
    const std::pair<int, TransportPicture> shown[] = {
        {0, btnCodec},     {40, btnLevelsDim}, {80, btnRecordDim}, {120, btnHalt},
        {160, btnPlayDim}, {200, btnSaveDim},  {240, btnLoad},     {280, btnConvertDim}};
    for (const auto& [slot, picture] : shown)
        EXPECT_EQ(form.TopPicture(slot), form.Picture(picture)) << "slot " << slot;
    for (const auto& [picture, button] :
         {std::pair{btnLevelsDim, form.btnLevelsDim}, std::pair{btnHalt, form.btnHalt}}) {
        EXPECT_EQ(form.Picture(picture), button);
        EXPECT_TRUE(button->isVisibleTo(&form)) << "pictures are stacked, never hidden";
        EXPECT_EQ(button->size(), QSize(40, 30));
    }
    // The dim record picture reacts to no click; its tool tip sends the user to the stop button
    // instead.
    EXPECT_FALSE(form.btnRecordDim->HasClickHandler());
    EXPECT_EQ(form.btnRecordDim->toolTip(), "use stop button");

    // 32004 bytes is a sixth of the 192000 bytes per second of 48 kHz 16-bit stereo (32000), plus
    // one 4-byte frame. That is the size of Block.
    EXPECT_EQ(form.deAudioIn->BufferSize(), 32004u);
    EXPECT_EQ(form.deAudioIn->BufferCount(), 16);
    EXPECT_EQ(form.deAudioIn->Format().AvgBytesPerSec(), 192000u);
    EXPECT_EQ(form.Label12->text(), "Microphone") << "the last input device";
    EXPECT_EQ(form.Label13->text(), "driver 16.5");
    EXPECT_EQ(form.Label15->text(), ".30s");
    EXPECT_EQ(form.BufferDivisor, 6);
    EXPECT_EQ(form.PPMmeterL->minimum(), -5040);
    EXPECT_EQ(form.PPMmeterR->minimum(), -5040);
    EXPECT_EQ(form.PPMmeterR->maximum(), 32767);
    // Compared bit for bit, so the factor must match exactly, not just approximately.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(form.MeterFactor), 0x3FC7AE14u);
    EXPECT_EQ(form.ppmSlider->value(), 18);
    // The window starts this companion during start-up.
    EXPECT_EQ(started, QStringList{"veskSRec"});
}

TEST_F(RecorderWindow, WithoutAnInputDeviceTheRestOfStartUpStillRuns)
{
    // Only the first input open fails. The window reports it, stays stopped with levels and record
    // on offer, and still starts its companion.
    service.FailNext("InOpen", platform::mmresult::BadDeviceID);
    TForm1& form = Open();
    EXPECT_EQ(ReportedErrors(),
              QStringList{"Error opening audio device for input.\r\nBad device ID."});
    EXPECT_EQ(form.Mode(), rmStopped);
    EXPECT_EQ(form.TopPicture(40), form.btnLevels);
    EXPECT_EQ(form.TopPicture(80), form.btnRecord);
    EXPECT_EQ(form.PPMmeterL->minimum(), -5040);
    EXPECT_EQ(started, QStringList{"veskSRec"});
}

TEST_F(RecorderWindow, StoppingMonitoringLeavesLastSaveAndOffersNothingToPlay)
{
    TForm1& form = Open();
    // Preset so that the check below shows stopping monitoring leaves the last-save label alone.
    form.Label3A->setText("earlier.wav");
    Record(Block);
    form.btnHalt->Click();
    EXPECT_EQ(form.Mode(), rmStopped);
    EXPECT_EQ(form.Label3A->text(), "earlier.wav");
    EXPECT_EQ(form.edStatus->text(), "stopped");
    EXPECT_EQ(StatusColour(form), QColor(0xA0, 0xA0, 0xA0));
    EXPECT_FALSE(form.tmStatusBar->isActive());
    EXPECT_EQ(form.TopPicture(40), form.btnLevels);
    EXPECT_EQ(form.TopPicture(80), form.btnRecord);
    EXPECT_EQ(form.TopPicture(120), form.btnHaltDim);
    EXPECT_EQ(form.TopPicture(160), form.btnPlayDim);
    EXPECT_EQ(form.TopPicture(200), form.btnSaveDim);
    EXPECT_EQ(form.TopPicture(280), form.btnConvertDim);
    // The monitoring file holds the one block recorded before the halt.
    EXPECT_EQ(PcmData(dir.File("current/levels.wav")), Block);

    // Monitoring again rewrites the file from the start.
    form.btnLevels->Click();
    // Monitoring restarts on the same file.
    EXPECT_EQ(form.edStatus->text(), "monitoring levels");
    form.btnHalt->Click();
    // Halting straight after the restart, with nothing recorded, leaves the file empty: the
    // earlier block is gone.
    EXPECT_EQ(QFile(dir.File("current/levels.wav")).size(), 0);
}

TEST_F(RecorderWindow, RecordingCountsItsTimeAndItsStopOffersTheFile)
{
    TForm1& form = Open();
    form.btnRecord->Click();
    EXPECT_EQ(form.Mode(), rmCapturing);
    EXPECT_EQ(form.LevelsOnly, 0);
    // The name is built from the clock's hours, minutes and seconds without leading zeros:
    // 07:08:09 gives 789.
    EXPECT_EQ(form.FileName(), ProgramFile("789.wav")) << "named after 07:08:09";
    EXPECT_EQ(form.edStatus->text(), "recording 00:00");
    EXPECT_EQ(StatusColour(form), QColor(0xDD, 0x00, 0x00));
    EXPECT_EQ(form.TopPicture(40), form.btnLevelsDim);
    EXPECT_EQ(form.TopPicture(80), form.btnPause);
    EXPECT_EQ(form.TopPicture(120), form.btnHalt);
    EXPECT_EQ(form.TopPicture(160), form.btnPlayDim);
    EXPECT_EQ(form.TopPicture(280), form.btnConvertDim);

    Record(Block);
    Record(Block);
    // The elapsed time comes from the clock, not from the bytes recorded: two blocks, then five
    // seconds on the clock, show 00:05.
    clock = clock.addSecs(5);
    form.tmStatusBarTimer();
    EXPECT_EQ(form.edStatus->text(), "recording 00:05");
    // One more hour makes 1:00:05 elapsed. The status shows only minutes and seconds, so it still
    // reads 00:05.
    clock = clock.addSecs(3600);
    form.tmStatusBarTimer();
    EXPECT_EQ(form.edStatus->text(), "recording 00:05") << "whole hours are dropped";

    form.btnHalt->Click();
    EXPECT_EQ(form.Mode(), rmStopped);
    EXPECT_EQ(form.Label3A->text(), ProgramFile("789.wav"));
    EXPECT_EQ(form.edStatus->text(), "stopped");
    // Once a recording stops, play, save and the converter start become available.
    EXPECT_EQ(form.TopPicture(160), form.btnPlay);
    EXPECT_EQ(form.TopPicture(200), form.btnSave);
    EXPECT_EQ(form.TopPicture(280), form.btnStart);
    EXPECT_EQ(PcmData(ProgramFile("789.wav")), Block + Block);
    const testsupport::ProbedAudio probed = testsupport::ProbeAudio(ProgramFile("789.wav"));
    // Two blocks of 8001 frames each.
    EXPECT_EQ(probed.samples, 2 * 8001);
    EXPECT_EQ(probed.sampleRate, 48000);
}

TEST_F(RecorderWindow, PauseAndResumeKeepOneFileAndTheElapsedTime)
{
    TForm1& form = Open();
    form.btnRecord->Click();
    // The last argument differs, so the two sines differ and the file shows which part came from
    // before the pause and which from after.
    const QByteArray before = testsupport::SinePcm16(48000, 2, 8001, 300);
    const QByteArray after = testsupport::SinePcm16(48000, 2, 8001, 700);
    Record(before);
    clock = clock.addSecs(2);
    form.btnPause->Click();
    // Pausing closes only the input; the converter, writer and file stay open for the resume.
    EXPECT_FALSE(form.deAudioIn->Active());
    EXPECT_TRUE(form.RecordConvert->Active()) << "converter, writer and file stay open";
    EXPECT_EQ(form.Mode(), rmCapturing);
    EXPECT_EQ(form.TopPicture(80), form.btnPause);
    form.tmStatusBarTimer();
    EXPECT_EQ(form.edStatus->text(), "paused");

    // Two seconds recorded plus three paused give 00:05 after the resume: time spent paused is
    // counted too.
    clock = clock.addSecs(3);
    form.btnPause->Click();
    EXPECT_TRUE(form.deAudioIn->Active());
    // The reopened input gets the same buffer size as before the pause.
    EXPECT_EQ(form.deAudioIn->BufferSize(), 32004u);
    form.tmStatusBarTimer();
    EXPECT_EQ(form.edStatus->text(), "recording 00:05") << "counted from the first start";
    Record(after);
    form.btnHalt->Click();
    EXPECT_EQ(PcmData(ProgramFile("789.wav")), before + after);
    // Pause and resume add to the one file rather than starting a second.
    EXPECT_EQ(QDir(dir.File("program")).entryList({"*.wav"}), QStringList{"789.wav"});
}

TEST_F(RecorderWindow, ARecordingNeverReplacesAFileOfTheSameName)
{
    // A file already has the name the clock would give the recording.
    testsupport::WriteFile(ProgramFile("789.wav"), "yesterday at 07:08:09");
    TForm1& form = Open();
    form.btnRecord->Click();
    // The recording takes the next free name, ending in "-2".
    EXPECT_EQ(form.FileName(), ProgramFile("789-2.wav"));
    Record(Block);
    form.btnHalt->Click();
    EXPECT_EQ(form.Label3A->text(), ProgramFile("789-2.wav"));
    EXPECT_EQ(PcmData(ProgramFile("789-2.wav")), Block);
    // The existing file is left untouched.
    EXPECT_EQ(testsupport::ReadFile(ProgramFile("789.wav")), "yesterday at 07:08:09");
}

TEST_F(RecorderWindow, AnMp3RecordingKeepsTheEncodersLastFrame)
{
    TForm1& form = Open();
    // Monitoring is halted first, so the output format can be changed before the recording starts.
    form.btnHalt->Click();
    form.RecordConvert->SetFormatOut(testsupport::CodecFormatFor(
        testsupport::PcmFormat(1, 2, 48000, 16), platform::codecs::tags::MpegLayer3));
    form.btnRecord->Click();
    for (int i = 0; i < 7; ++i)
        Record(Block);
    form.btnHalt->Click();
    const testsupport::ProbedAudio probed = testsupport::ProbeAudio(ProgramFile("789.wav"));
    EXPECT_EQ(probed.codecName, "mp3");
    EXPECT_EQ(probed.formatTag, 0x55);
    // Seven blocks of 8001 frames; at least that many samples means the encoder's last frame
    // reached the file.
    EXPECT_GE(probed.samples, 7 * 8001) << "nothing lost at the end";
}

TEST_F(RecorderWindow, PlayingShowsThePositionAndEndsByItself)
{
    // 12 seconds of 44.1 kHz 16-bit stereo: 2116800 bytes, 72 chunks of 29400.
    WriteWave(dir.File("twelve.wav"), 44100, 2, testsupport::SinePcm16(44100, 2, 12 * 44100));
    TForm1& form = Open();
    form.btnHalt->Click();
    // The file is chosen directly, and LevelsOnly is cleared so the window treats it as a file to
    // play.
    form.SetFileName(dir.File("twelve.wav"));
    form.LevelsOnly = 0;  // as choosing the file with "open" does
    form.UpdateButtons();
    EXPECT_EQ(form.TopPicture(160), form.btnPlay);

    form.btnPlay->Click();
    EXPECT_EQ(form.Mode(), rmPlaying);
    EXPECT_EQ(form.edStatus->text(), "playing 3.12s") << "17 chunks read";
    EXPECT_EQ(StatusColour(form), QColor(0x00, 0xDD, 0x00));
    // Starting playback hands 17 chunks of 29400 bytes to the output at once, one OutWrite each.
    EXPECT_EQ(Writes(), 17);
    EXPECT_EQ(form.deAudioOut->Format().SamplesPerSec(), 44100u);
    // The bar's range is the file's data size in bytes: 12 × 44100 × 4 = 2116800.
    EXPECT_EQ(form.apPlayback->maximum(), 2116800);
    EXPECT_EQ(form.apPlayback->value(), 0) << "nothing played yet";
    EXPECT_EQ(form.TopPicture(160), form.btnpausePlay);
    EXPECT_EQ(form.TopPicture(80), form.btnRecordDim);
    EXPECT_EQ(form.TopPicture(120), form.btnHalt);

    // The same picture pauses playback and resumes it.
    form.btnpausePlay->Click();
    EXPECT_TRUE(form.deAudioOut->Paused());
    EXPECT_EQ(form.edStatus->text(), "paused");
    form.btnpausePlay->Click();
    EXPECT_FALSE(form.deAudioOut->Paused());

    // The bar follows the blocks played, not the seventeen queued ahead of the sound.
    ASSERT_TRUE(service.CompleteOutput());
    Drain();
    // Each output block the service completes moves the bar by one 29400-byte chunk.
    EXPECT_EQ(form.apPlayback->value(), 29400);
    ASSERT_TRUE(service.CompleteOutput());
    Drain();
    EXPECT_EQ(form.apPlayback->value(), 2 * 29400);

    PlayToTheEnd();
    EXPECT_EQ(form.Mode(), rmStopped);
    // All 72 chunks were written: 12 seconds at 6 chunks per second.
    EXPECT_EQ(Writes(), 72);
    EXPECT_EQ(form.edStatus->text(), "stopped");
    // At the end the bar returns to 0, but the status timer keeps running.
    EXPECT_EQ(form.apPlayback->value(), 0);
    EXPECT_TRUE(form.tmStatusBar->isActive()) << "only the stop button ends the timer";
    EXPECT_EQ(form.TopPicture(160), form.btnPlay);
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
}

// A file shorter than the output's reserve is heard, and its playback ends by itself.
TEST_F(RecorderWindow, AShortFileIsPlayedAndEndsByItself)
{
    // 256 frames of 16-bit stereo are 1024 bytes, less than one 29400-byte chunk.
    WriteWave(dir.File("short.wav"), 44100, 2, testsupport::SinePcm16(44100, 2, 256));  // 1 kB
    TForm1& form = Open();
    form.btnHalt->Click();
    form.SetFileName(dir.File("short.wav"));
    form.LevelsOnly = 0;
    form.btnPlayClick();
    EXPECT_EQ(form.Mode(), rmPlaying);
    // The first read reached the end of the data.
    EXPECT_EQ(form.PlayData()->Position(), 1024) << "the first chunk took all of it";
    EXPECT_EQ(Writes(), 1) << "handed to the device at once";
    PlayToTheEnd();
    EXPECT_EQ(form.Mode(), rmStopped);
    EXPECT_EQ(form.edStatus->text(), "stopped");

    // A RIFF file with a valid fmt chunk and an empty data chunk.
    testsupport::WriteFile(
        dir.File("empty.wav"),
        testsupport::RiffFile(testsupport::Chunk("fmt ", testsupport::PcmFmtBody(2, 44100, 16))
                              + testsupport::Chunk("data", {})));
    form.SetFileName(dir.File("empty.wav"));
    form.btnPlayClick();
    // A file with nothing to play ends playback inside the click, and the output is not left open.
    EXPECT_EQ(form.Mode(), rmStopped) << "nothing to play: over at once";
    EXPECT_FALSE(form.deAudioOut->Active());
}

// Files of other programs play to their end: G.711 at 8 kHz, whose decoder once took nothing
// until it had room for more than it had promised ("Audio is too large to fit into conversion
// buffer"), and PCM whose header claims no data rate, which once fed the output nothing.
TEST_F(RecorderWindow, FilesOfOtherProgramsPlayToTheirEnd)
{
    const QString aLaw = dir.File("alaw.wav");
    const QString muLaw = dir.File("mulaw.wav");
    const QString noRate = dir.File("norate.wav");
    // sox makes 2 seconds of a 440 Hz sine at 8 kHz, A-law mono and mu-law stereo. The expected
    // byte counts match decoding to 16-bit: 2 × 8000 × 2 = 32000 bytes for mono, 64000 for stereo.
    for (const auto& [path, options] : {std::pair{aLaw, QStringList{"-e", "a-law", "-c", "1"}},
                                        std::pair{muLaw, QStringList{"-e", "u-law", "-c", "2"}}})
        testsupport::RunTool("sox", QStringList{"-n", "-r", "8000"} + options
                                        + QStringList{path, "synth", "2", "sine", "440"});
    // 16000 stereo 16-bit frames, 64000 bytes; the header's data rate is then set to zero.
    WriteWave(noRate, 8000, 2, testsupport::SinePcm16(8000, 2, 16000));
    QByteArray header = testsupport::ReadFile(noRate);
    qToLittleEndian<quint32>(0, header.data() + 28);  // AvgBytesPerSec
    testsupport::WriteFile(noRate, header);

    TForm1& form = Open();
    form.btnHalt->Click();
    for (const auto& [path, bytes] :
         {std::pair{aLaw, 32000}, std::pair{muLaw, 64000}, std::pair{noRate, 64000}}) {
        SCOPED_TRACE(path.toStdString());
        // The log is cleared for each file, so the sum below counts only that file's writes.
        service.log.clear();
        form.SetFileName(path);
        form.LevelsOnly = 0;
        // ErrorOf gives "(no error)" when the click raises nothing.
        EXPECT_EQ(testsupport::ErrorOf([&] { form.btnPlayClick(); }), "(no error)");
        PlayToTheEnd();
        EXPECT_EQ(form.Mode(), rmStopped);
        int written = 0;
        // Sums the byte counts: substr(9) skips "OutWrite ", and stoi stops at the space before
        // the next field.
        for (const std::string& call : service.log)
            if (call.rfind("OutWrite ", 0) == 0)
                written += std::stoi(call.substr(9));
        EXPECT_EQ(written, bytes) << "every sample of the file went to the output";
        EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
    }
}

TEST_F(RecorderWindow, AFileThatIsNoWaveFileIsReportedAndNothingStaysOpen)
{
    testsupport::WriteFile(dir.File("notes.wav"), "not a RIFF file at all");
    TForm1& form = Open();
    form.btnHalt->Click();
    form.SetFileName(dir.File("notes.wav"));
    // The click must give this message, and the checks after it show that the output, the
    // converter and the play data are all closed.
    EXPECT_EQ(testsupport::ErrorOf([&] { form.btnPlayClick(); }), "Invalid file format.");
    EXPECT_EQ(form.Mode(), rmStopped);
    EXPECT_FALSE(form.deAudioOut->Active());
    EXPECT_FALSE(form.PlayConvert->Active());
    EXPECT_EQ(form.PlayData(), nullptr);
}

TEST_F(RecorderWindow, SaveAsCopiesOverAnExistingFileAndPlayUsesTheCopy)
{
    TForm1& form = Open();
    form.btnRecord->Click();
    Record(Block);
    form.btnHalt->Click();
    testsupport::WriteFile(dir.File("kept.wav"), "an older file");

    // A cancelled dialog: no copy is made and the status keeps its text.
    answer.reset();
    form.btnSave->Click();
    // The dialog title names the recording without its folder.
    EXPECT_EQ(dialogTitles, QStringList{"save 789.wav as a new file"});
    EXPECT_EQ(form.edStatus->text(), "stopped") << "cancelled: nothing changes";

    answer = dir.File("kept.wav");
    form.btnSave->Click();
    // The whole file is copied byte for byte over the older content.
    EXPECT_EQ(testsupport::ReadFile(dir.File("kept.wav")),
              testsupport::ReadFile(ProgramFile("789.wav")));
    EXPECT_EQ(form.Label3A->text(), dir.File("kept.wav"));
    EXPECT_EQ(form.edStatus->text(), "saved");
    EXPECT_EQ(StatusColour(form), QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(form.FileName(), dir.File("kept.wav"));
    EXPECT_TRUE(QFile::exists(ProgramFile("789.wav"))) << "the source stays";

    // A folder that cannot be written (here a file in its place, which no user can write into).
    testsupport::WriteFile(dir.File("blocked"), "");
    // A file named "blocked" stands where the folder should be, so creating blocked/copy.wav
    // fails.
    answer = dir.File("blocked/copy.wav");
    form.btnSave->Click();
    // The failure shows only in the last-save label; the status and the file name keep their
    // values.
    EXPECT_EQ(form.Label3A->text(), "Error renaming file!");
    EXPECT_EQ(form.edStatus->text(), "saved") << "the status is left as it was";
    EXPECT_EQ(form.FileName(), dir.File("kept.wav"));
    EXPECT_TRUE(ReportedErrors().isEmpty()) << "no message box";

    // Play takes the copy: with the recording gone, the copy's audio goes to the device.
    ASSERT_TRUE(QFile::remove(ProgramFile("789.wav")));
    // With the recording removed, playback can only come from the copy.
    form.btnPlay->Click();
    EXPECT_EQ(form.Mode(), rmPlaying);
    // Each log entry holds the write size and the first byte. The byte is cast to uint8_t so it
    // prints as an unsigned number.
    EXPECT_EQ(service.log.back(), "OutWrite 32004 " + std::to_string(std::uint8_t(Block[0])))
        << "the recording's one block, held back no longer";
    form.btnHalt->Click();
}

TEST_F(RecorderWindow, CompanionsAreStartedFromTheProgramsOwnFolder)
{
    TForm1& form = Open();
    // The codec picture starts the codec companion.
    form.btnCodec->Click();
    EXPECT_EQ(started, (QStringList{"veskSRec", "Veskcodecs"}));
    form.btnHalt->Click();
    // The first window is destroyed before a second one is built on the system's services.
    this->form.reset();

    // The system's services start them from the program's folder, never the current one.
    const QString markers = dir.File("");
    for (const char* program : {"veskSRec", "Veskcodecs"}) {
        // A marker program of the same name is placed in both the program folder and the working
        // directory. Each writes its own marker file, so "planted-ran" appears only if a
        // working-directory copy runs.
        testsupport::WriteMarkerProgram(ProgramFile(program), markers, QString(program) + "-ran");
        testsupport::WriteMarkerProgram(dir.File("current/") + program, markers, "planted-ran");
    }
    // Building this window starts veskSRec, and the codec click starts Veskcodecs, this time as
    // real processes.
    TForm1 window(TForm1::Services::System(dir.File("program")));
    window.btnCodec->Click();
    EXPECT_TRUE(testsupport::RunEventsUntil(
        [&] {
            return QFile::exists(dir.File("veskSRec-ran"))
                   && QFile::exists(dir.File("Veskcodecs-ran"));
        },
        5s));
    // An extra 200 ms gives a planted copy, started by mistake, time to leave its marker before
    // the check.
    testsupport::RunEventsFor(200ms);
    EXPECT_FALSE(QFile::exists(dir.File("planted-ran")));
}

TEST_F(RecorderWindow, PressedPicturesMoveOnePixelUntilReleased)
{
    TForm1& form = Open();
    form.show();
    // Sends a synthetic mouse event at (5, 5). A press also lists its button as held; a release
    // lists none.
    const auto press = [](QWidget* target, QEvent::Type type, Qt::MouseButton button) {
        QMouseEvent event(type, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    press(form.btnHalt, QEvent::MouseButtonPress, Qt::RightButton);
    // A pressed picture moves one pixel right and down from (120, 0) and returns on release.
    EXPECT_EQ(form.btnHalt->pos(), QPoint(121, 1)) << "any mouse button";
    press(form.btnHalt, QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(form.btnHalt->pos(), QPoint(120, 0));
    // The right button moves the picture but does not click it, so capture goes on.
    EXPECT_EQ(form.Mode(), rmCapturing) << "only the left button clicks";

    press(form.btnHalt, QEvent::MouseButtonPress, Qt::LeftButton);
    press(form.btnHalt, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(form.btnHalt->pos(), QPoint(120, 0));
    EXPECT_EQ(form.Mode(), rmStopped);
    press(form.btnLevels, QEvent::MouseButtonPress, Qt::LeftButton);
    // Unlike the other pictures, the levels picture does not move when pressed.
    EXPECT_EQ(form.btnLevels->pos(), QPoint(40, 0)) << "the levels picture has no feedback";
    press(form.btnLevels, QEvent::MouseButtonRelease, Qt::LeftButton);
}

// The input goes away (the sound server stopped): the recording ends with a message and its
// file is complete.
TEST_F(RecorderWindow, ALostInputEndsTheRecordingWithACompleteFile)
{
    TForm1& form = Open();
    form.btnRecord->Click();
    Record(Block);
    // The scripted service drops its device; Drain lets the window handle the loss.
    service.LoseDevice();
    Drain();
    // The message arrives as an event error rather than through ReportedErrors.
    EXPECT_EQ(testsupport::TakeEventErrors(),
              std::vector<std::string>{
                  "The audio input device is no longer available; recording has stopped."});
    EXPECT_EQ(form.Mode(), rmStopped);
    EXPECT_EQ(form.edStatus->text(), "stopped");
    EXPECT_EQ(form.TopPicture(160), form.btnPlay);
    // The header was completed for the one block recorded before the loss.
    EXPECT_EQ(PcmData(ProgramFile("789.wav")), Block);
}

TEST_F(RecorderWindow, ClosingTheWindowCompletesTheRecording)
{
    TForm1& form = Open();
    form.btnRecord->Click();
    Record(Block);
    // Closing, then destroying the window, must leave a finished file behind.
    form.close();
    this->form.reset();
    EXPECT_EQ(PcmData(ProgramFile("789.wav")), Block);
}

// Save as chooses the file that monitoring rewrites: refused, since the copy would be emptied at
// the next start of monitoring.
TEST_F(RecorderWindow, SaveAsRefusesTheMonitoringFile)
{
    TForm1& form = Open();
    form.btnRecord->Click();
    Record(Block);
    form.btnHalt->Click();
    const QByteArray levels = testsupport::ReadFile(dir.File("current/levels.wav"));
    // The "sub" folder exists, so "sub/.." leads to the same levels.wav; both spellings must be
    // refused.
    QDir().mkpath(dir.File("current/sub"));
    for (const QString& name :
         {dir.File("current/levels.wav"), dir.File("current/sub/../levels.wav")}) {
        SCOPED_TRACE(name.toStdString());
        answer = name;
        // Called directly so that ErrorOf can catch the refusal message.
        EXPECT_EQ(testsupport::ErrorOf([&] { form.btnSaveClick(); }),
                  recording::LevelsFileRefusal(name).toStdString());
        // After each refusal, the monitoring file, the window's file name and its status are
        // unchanged.
        EXPECT_EQ(testsupport::ReadFile(dir.File("current/levels.wav")), levels);
        EXPECT_EQ(form.FileName(), ProgramFile("789.wav"));
        EXPECT_EQ(form.edStatus->text(), "stopped");
    }
    answer = dir.File("current/levels2.wav");
    form.btnSave->Click();
    EXPECT_EQ(form.FileName(), dir.File("current/levels2.wav")) << "a name beside it is fine";
}

// Monitoring left running for 10 minutes and 30 seconds keeps only the last part of it on disk;
// a recording of the same length is never cut. An 8 kHz 8-bit mono format and buffers of one
// second keep the test fast.
TEST_F(RecorderWindow, MonitoringStartsItsFileAfreshEveryTenMinutes)
{
    constexpr int Seconds = 630;
    // One second of 8 kHz 8-bit mono is 8000 bytes.
    const QByteArray second(8000, char(0x90));
    TForm1& form = Open();
    form.btnHalt->Click();
    form.RecordConvert->SetFormatOut(testsupport::PcmFormat(1, 1, 8000, 8));
    // With a divisor of 1 each capture buffer holds a whole second, so each Record call adds one
    // second.
    form.BufferDivisor = 1;

    form.btnLevels->Click();
    for (int i = 0; i < Seconds; ++i)
        Record(second);
    const testsupport::ProbedAudio levels = testsupport::ProbeAudio(dir.File("current/levels.wav"));
    // The file starts afresh at 600 seconds, so 630 − 600 = 30 seconds × 8000 samples remain.
    EXPECT_EQ(levels.samples, (Seconds - 600) * 8000) << "the last 30 seconds";
    EXPECT_EQ(form.Mode(), rmCapturing);
    form.btnHalt->Click();

    form.btnRecord->Click();
    for (int i = 0; i < Seconds; ++i)
        Record(second);
    form.btnHalt->Click();
    // A recording of the same 630 seconds keeps every sample: 630 × 8000.
    EXPECT_EQ(testsupport::ProbeAudio(ProgramFile("789.wav")).samples, Seconds * 8000);
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
}

// The disk fills during a recording: the recording ends with a file complete up to its last
// block, the message names it, and the window offers it like any stopped recording.
TEST_F(RecorderWindow, AFullDiskEndsTheRecordingWithACompleteFileThatIsOffered)
{
    TForm1& form = Open();
    form.btnRecord->Click();
    const QString file = ProgramFile("789.wav");
    Record(Block);
    Record(Block);
    {
        // The limit is 44 + 2 × 32004 + 16002 = 80054 bytes: the header and two blocks fit, but
        // only half of the third.
        const testsupport::FileSizeLimit limit(44 + 2 * Block.size() + Block.size() / 2);
        Record(Block);
    }
    // The message ends with a note naming the file that was kept.
    EXPECT_EQ(testsupport::TakeEventErrors(),
              std::vector<std::string>{"Error writing audio file.\n"
                                       + recording::RecordingLeftNote(file).toStdString()});
    EXPECT_EQ(form.Mode(), rmStopped);
    EXPECT_FALSE(form.deAudioIn->Active());
    EXPECT_FALSE(form.tmStatusBar->isActive());
    EXPECT_EQ(form.edStatus->text(), "stopped");
    EXPECT_EQ(form.Label3A->text(), file) << "last save";
    EXPECT_EQ(form.TopPicture(160), form.btnPlay);
    EXPECT_EQ(form.TopPicture(200), form.btnSave);
    EXPECT_EQ(form.TopPicture(280), form.btnStart);
    // The file ends after the second block, and its header sizes match that length.
    EXPECT_EQ(PcmData(file), Block + Block);
    EXPECT_EQ(testsupport::ProbeAudio(file).samples, 2 * 8001);
    // The kept recording plays like any stopped one.
    form.btnPlay->Click();
    EXPECT_EQ(form.Mode(), rmPlaying);
    form.btnHalt->Click();

    // Full before the first block: nothing was recorded, no empty file is left, and the window
    // offers the file it had before.
    clock = clock.addSecs(1);
    form.btnRecord->Click();
    {
        // Ten bytes: not even the 44-byte header fits.
        const testsupport::FileSizeLimit limit(10);
        Record(Block);
    }
    EXPECT_EQ(testsupport::TakeEventErrors(),
              std::vector<std::string>{"Error writing audio file."});
    // No empty file is left behind.
    EXPECT_FALSE(QFile::exists(ProgramFile("7810.wav")));
    EXPECT_EQ(form.Mode(), rmStopped);
    // The window still offers 789.wav, the file it had before.
    EXPECT_EQ(form.FileName(), file);
    EXPECT_EQ(form.TopPicture(160), form.btnPlay);
}

// A recording whose device cannot be opened leaves no empty WAV file to be offered.
TEST_F(RecorderWindow, AFailedRecordingStartLeavesNoFile)
{
    TForm1& form = Open();
    form.btnHalt->Click();
    service.FailNext("InOpen", platform::mmresult::BadDeviceID);
    // Called directly so that ErrorOf can catch the open error.
    EXPECT_EQ(testsupport::ErrorOf([&] { form.btnPreRecordClick(); }),
              "Error opening audio device for input.\r\nBad device ID.");
    EXPECT_EQ(form.Mode(), rmStopped);
    // No file was created in the program folder.
    EXPECT_TRUE(QDir(dir.File("program")).entryList(QDir::Files).isEmpty());
    // The window keeps levels.wav and offers nothing to play or convert.
    EXPECT_EQ(form.FileName(), "levels.wav") << "the file the window had";
    EXPECT_EQ(form.TopPicture(160), form.btnPlayDim);
    EXPECT_EQ(form.TopPicture(280), form.btnConvertDim);
}
