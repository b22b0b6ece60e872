// The recorder on the test sound server (./test.sh) with a compressed recording format chosen in
// the format dialog: the file carries that format, and the meters still read the input's PCM.

#include "recorder/MainForm.h"
#include "recorder/MeterCalibration.h"
#include "tests/recorder/FormatDialogAnswer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/Loopback.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;
using testsupport::RunEventsUntil;

TEST(MetersSound, AnMp3RecordingIsWrittenWhileTheMetersMove)
{
    ASSERT_TRUE(testsupport::SoundServerReachable());
    testsupport::TestDir dir;
    const QString previousDirectory = QDir::currentPath();
    QDir::setCurrent(dir.File(""));
    testsupport::TakeEventErrors();
    {
        TForm1::Services services = TForm1::Services::System();
        services.programFolder = dir.File("");
        services.startProgram = [](const QString&) {};
        TForm1 window(services);

        QString title;
        testsupport::AnswerFormatDialog(title, "MPEG Layer-3", "128 kBit/s, 44.100 kHz, Stereo");
        window.btnSelectFormat->Click();
        EXPECT_EQ(window.AudioCombo->currentText(), "MPEG Layer-3: 128 kBit/s, 44.100 kHz, Stereo");

        // "0 db/test": full scale reads 26214, clear of the overload zone, so that the tone's
        // reading is a value of the scale, not its clamped end.
        window.ppmSlider->setValue(0);
        window.btnRecord->Click();
        ASSERT_EQ(window.Mode(), rmCapturing);
        EXPECT_EQ(window.deAudioIn->Format().FormatTag(), 1) << "the input stays PCM";
        // The test server's monitor may take a while to deliver its first block.
        ASSERT_TRUE(RunEventsUntil(
            [&] { return window.RecordWriter() && window.RecordWriter()->BytesWritten() > 0; },
            5s));
        // A -6 dBFS tone on the left, longer than the blocks the player writes at its start.
        const testsupport::LoopbackSignal signal(3);
        testsupport::LoopbackPlayer player(signal.Bytes());
        player.Start();
        // The left meter's reading while the tone sounds, sampled as the window shows it.
        std::vector<int> toneReadings;
        int overload = 0;
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                if (window.PPMmeterL->value() > 5000)
                    toneReadings.push_back(window.PPMmeterL->value());
                overload = std::max(overload, window.PPMmeterLpeak->value());
                return player.finished;
            },
            15s))
            << "played " << player.position << " of " << player.bytes.size() << ", written "
            << (window.RecordWriter() ? window.RecordWriter()->BytesWritten() : -1);
        const QString file = window.FileName();
        window.btnHalt->Click();

        // The server resamples the input to 44.1 kHz, which moves the tone's peak sample by a few
        // units (and rings where the tone starts): its typical reading lies within 1 % of the
        // scale of where -6 dBFS reads.
        ASSERT_GT(toneReadings.size(), 100u);
        std::nth_element(toneReadings.begin(), toneReadings.begin() + toneReadings.size() / 2,
                         toneReadings.end());
        const int typical = toneReadings[toneReadings.size() / 2];
        EXPECT_NEAR(
            typical,
            meters::Position(testsupport::LoopbackSignal::ToneAmplitude, meters::ForSlider(0)),
            328);
        EXPECT_EQ(overload, 0);
        const testsupport::ProbedAudio probed = testsupport::ProbeAudio(file);
        EXPECT_EQ(probed.formatTag, 0x55);
        EXPECT_EQ(probed.codecName, "mp3");
        EXPECT_EQ(probed.sampleRate, 44100);
        EXPECT_GE(probed.samples, 3 * 44100) << "the tone was recorded";
        EXPECT_EQ(testsupport::ReadFile(file).left(4), "RIFF");
    }
    EXPECT_TRUE(testsupport::TakeEventErrors().empty());
    QDir::setCurrent(previousDirectory);
}
