/*
 * Runs the real window on the PulseAudio test server end to end. sox makes a six-second 1 kHz tone
 * at 48000 Hz, and paplay plays it on the default output while the window monitors that output's
 * monitor. Once the tone shows in the bars, the test records for about 1.2 s and checks the WAV
 * file against its own header, the size label and two outside readers.
 */
#include "platform/capture/pulse/PulseCaptureSystem.h"
#include "spectrum/MainForm.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

// The analyser on the sound server of ./test.sh: it monitors the default input (the monitor of
// the default output) and records what is played there.
TEST(SpectrumSound, RecordsFromTheServerIntoACompleteFile)
{
    ASSERT_TRUE(testsupport::SoundServerReachable());
    // Drops errors left by earlier tests, so the check after the recording sees only this one's.
    testsupport::TakeEventErrors();
    testsupport::TestDir dir;
    const QString tone = dir.File("tone.wav");
    testsupport::RunTool("sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", tone, "synth", "6",
                                 "sine", "1000", "vol", "0.5"});
    QProcess player;
    player.start("paplay", {tone});

    platform::capture::PulseCaptureSystem system;
    TMainForm form(system);
    form.FileNameEdit->setText(dir.File("take.wav"));
    // Every dialog is cancelled, so the recording goes to take.wav.
    form.saveDialog = [](QWidget*, const QString&) { return std::optional<QString>(); };
    EXPECT_EQ(form.FormatBox->currentText(), "44100Hz 16bit Stereo");
    // Waits up to 8 s for the player to start and the tone to reach band 5.
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return form.Levels().Level(0, 5) > 1000; }, 8s))
        << "the tone shows in band 5 while monitoring";
    EXPECT_FALSE(QFile::exists(dir.File("take.wav"))) << "monitoring writes no file";

    form.btnRecord->Click();
    testsupport::RunEventsFor(1200ms);
    form.btnStop->Click();
    player.kill();
    player.waitForFinished();
    EXPECT_TRUE(testsupport::TakeEventErrors().empty());

    const QByteArray file = testsupport::ReadFile(dir.File("take.wav"));
    // 1.2 s at 176400 bytes per second is about 211680 bytes. The lower bound leaves room for
    // start-up and stop delays.
    ASSERT_GT(file.size(), 46 + 100000) << "about a second of 44.1 kHz stereo";
    const std::uint32_t data = qFromLittleEndian<quint32>(file.constData() + 42);
    EXPECT_EQ(data, file.size() - 46u);
    // A multiple of 4 means whole stereo 16-bit frames.
    EXPECT_EQ(data % 4, 0u);
    EXPECT_EQ(form.SizeLabel->text(), QString("%1kb").arg(std::llrint(data / 1000.0)));
    EXPECT_EQ(testsupport::RunTool("soxi", {"-r", dir.File("take.wav")}).trimmed(), "44100");
    const auto probed = testsupport::ProbeAudio(dir.File("take.wav"));
    EXPECT_EQ(probed.channels, 2);
    // Four bytes per frame, so the frame count per channel is the data size over 4.
    EXPECT_EQ(probed.samples, data / 4);
}
