/*
 * Exercises the spectrum window against a scripted capture system, so no sound hardware is needed.
 * Each test opens a form through the fixture, which points the file name box into a scratch folder
 * and replaces the save dialog with a canned answer. The test then clicks buttons or calls
 * handlers, feeds PCM to the scripted device and pumps the Qt event loop so the form can handle
 * each block. Errors that the application reports from event handlers collect in ReportedErrors,
 * which SetUp empties so that each test sees only its own.
 */
#include "spectrum/MainForm.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/ScriptedCapture.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

using platform::capture::CaptureFormat;
using testsupport::ReportedErrors;

namespace {

// Each processEvents call is capped at 5 ms and followed by a 1 ms sleep, so the loop neither
// overruns the time by much nor spins a core.
void RunEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Whether `upper` lies above `lower` among their siblings.
bool IsAbove(const QWidget* upper, const QWidget* lower)
{
    // Both widgets must share a parent. Qt keeps a parent's children in stacking order with the
    // topmost last, so the higher index is the one drawn above.
    const QObjectList& siblings = upper->parentWidget()->children();
    return siblings.indexOf(upper) > siblings.indexOf(lower);
}

// One second of 44.1 kHz 16-bit stereo, fed as the device would in tenths of a second.
void FeedOneSecond(testsupport::ScriptedCaptureDevice& device)
{
    // 4410 stereo 16-bit frames make 17640 bytes, a tenth of a second at 44100 Hz. Ten feeds make
    // 176400 bytes.
    const QByteArray tenth = testsupport::SinePcm16(44100, 2, 4410);
    for (int i = 0; i < 10; ++i) {
        device.Feed(tenth);
        // The pause after each block lets the form take it in before the next arrives. The last,
        // longer pause drains what is still queued.
        RunEventsFor(30);
    }
    RunEventsFor(60);
}

class SpectrumWindow : public testing::Test {
protected:
    void SetUp() override { ReportedErrors().clear(); }

    std::unique_ptr<TMainForm> Open()
    {
        auto form = std::make_unique<TMainForm>(system);
        form->FileNameEdit->setText(dir.File("take.wav"));
        // The lambda reads `answer` when the dialog would open, so a test may set it after Open.
        // An empty optional acts as a cancelled dialog.
        form->saveDialog = [this](QWidget*, const QString&) { return answer; };
        return form;
    }

    testsupport::ScriptedCaptureSystem system;
    testsupport::TestDir dir;
    // Left empty, every dialog is cancelled and the recording goes to the name already in the box.
    std::optional<QString> answer;
};

}  // namespace

TEST_F(SpectrumWindow, OpensMonitoringFortyFourKilohertzStereo)
{
    auto form = Open();
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
    EXPECT_EQ(form->windowTitle(), "Veskspectrum");
    EXPECT_EQ(form->size(), QSize(315, 530));
    EXPECT_EQ(form->DriverBox->count(), 2);
    // An empty id is how the scripted system records that the default input was opened.
    EXPECT_EQ(system.openedId, "") << "the default input first";
    ASSERT_EQ(form->FormatBox->count(), 12);
    EXPECT_EQ(form->FormatBox->itemText(0), "8000Hz 16bit Mono");
    EXPECT_EQ(form->FormatBox->itemText(7), "33075Hz 16bit Stereo");
    EXPECT_EQ(form->FormatBox->itemText(11), "48000Hz 16bit Stereo");
    EXPECT_EQ(form->FormatBox->currentText(), "44100Hz 16bit Stereo");
    EXPECT_EQ(system.last->started, (CaptureFormat{44100, 16, 2}));
    ASSERT_NE(form->Capture(), nullptr);
    EXPECT_TRUE(form->Capture()->Capturing());
    EXPECT_TRUE(form->cbVisualizationOnly->isChecked());
    EXPECT_EQ(form->SizeLabel->text(), "0 byte");
    // The FFT power depends on the rate and sets how many points the chart shows: 9 at 44100 Hz, 8
    // at 22050 Hz, 7 at 11025 Hz.
    EXPECT_EQ(form->Analysis().FFTSpectrum1().Power(), 9);
    // Each button has a dimmed twin under or over it. While capturing, the dimmed Levels and the
    // lit Stop are on top; a stopped window shows the reverse.
    EXPECT_TRUE(IsAbove(form->btnLevelsDim, form->btnLevels));
    EXPECT_TRUE(IsAbove(form->btnStop, form->btnStopDim));
    EXPECT_TRUE(form->btnRecordDim->isVisibleTo(form.get()));
    EXPECT_FALSE(form->DriverBox->isEnabled());
    EXPECT_EQ(form->WindowBox->currentText(), "Gaussian");
}

TEST_F(SpectrumWindow, FormatBoxOfRestrictedDevices)
{
    // No 16-bit entry survives, so the list is empty and choosing the default entry raises the
    // index error the application reports.
    system.accepts = [](const CaptureFormat& f) { return f.BitsPerSample == 8; };
    auto eightBitOnly = Open();
    EXPECT_EQ(eightBitOnly->FormatBox->count(), 0);
    EXPECT_EQ(ReportedErrors(), QStringList{"List index out of bounds (-1)"});
    EXPECT_FALSE(eightBitOnly->Capture()->Capturing()) << "the window opens stopped";
    EXPECT_TRUE(IsAbove(eightBitOnly->btnLevels, eightBitOnly->btnLevelsDim));
    EXPECT_FALSE(eightBitOnly->btnRecordDim->isVisibleTo(eightBitOnly.get()));

    // Rates up to 22050 Hz leave six entries. Without 44100 Hz stereo, the last entry is chosen.
    system.accepts = [](const CaptureFormat& f) { return f.SamplesPerSec <= 22050; };
    auto noCd = Open();
    EXPECT_EQ(noCd->FormatBox->count(), 6);
    EXPECT_EQ(noCd->FormatBox->currentText(), "22050Hz 16bit Stereo") << "the last entry";
    EXPECT_EQ(noCd->Analysis().FFTSpectrum1().Power(), 8);
}

TEST_F(SpectrumWindow, WithoutAnyDeviceTheWindowOpensStopped)
{
    // With no capture object, Start stays enabled, but clicking it throws instead of starting.
    system.refuseOpen = true;
    auto form = Open();
    EXPECT_EQ(ReportedErrors(), QStringList{"DirectSoundCapture cannot be initialized"});
    EXPECT_EQ(form->Capture(), nullptr);
    EXPECT_TRUE(form->StartButton->isEnabled());
    EXPECT_THROW(form->StartButtonClick(), platform::ListIndexError);
}

TEST_F(SpectrumWindow, MonitoringAnalysesButWritesNoFile)
{
    auto form = Open();
    FeedOneSecond(*system.last);
    EXPECT_FALSE(QFile::exists(dir.File("take.wav")));
    EXPECT_EQ(form->SizeLabel->text(), "0 byte");
    EXPECT_GT(form->Levels().Level(0, 4), 100) << "the tone shows in the bars";
    // One point for each FFT band, matching the power of 9.
    EXPECT_EQ(form->Chart1->PointCount(), 9);
}

TEST_F(SpectrumWindow, RecordsOneSecondIntoACompleteFile)
{
    auto form = Open();
    // Set before the click, so the dialog returns this path, which then replaces the box's text
    // and locks it.
    answer = dir.File("chosen.wav");
    form->btnRecord->Click();
    EXPECT_FALSE(form->cbVisualizationOnly->isChecked());
    EXPECT_EQ(form->FileNameEdit->text(), dir.File("chosen.wav"));
    EXPECT_TRUE(form->FileNameEdit->isReadOnly());
    FeedOneSecond(*system.last);
    // 176400 data bytes show in thousands, rounded.
    EXPECT_EQ(form->SizeLabel->text(), "176kb");
    form->btnStop->Click();
    EXPECT_EQ(form->SizeLabel->text(), "176kb") << "kept across a stop";

    const QByteArray file = testsupport::ReadFile(dir.File("chosen.wav"));
    // 46 header bytes: 12 for RIFF, 8 plus 18 for the fmt chunk (its size 18 at offset 16), and 8
    // for the data chunk, whose size is at 42.
    ASSERT_EQ(file.size(), 46 + 176400);
    EXPECT_EQ(file.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), file.size() - 8u);
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 16), 18u);
    EXPECT_EQ(file.mid(38, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 42), 176400u);
    EXPECT_EQ(file.mid(46, 17640), testsupport::SinePcm16(44100, 2, 4410));
    // soxi and ffprobe read the file independently of the writer.
    EXPECT_EQ(testsupport::RunTool("soxi", {"-s", dir.File("chosen.wav")}).trimmed(), "44100");
    const auto probed = testsupport::ProbeAudio(dir.File("chosen.wav"));
    EXPECT_EQ(probed.samples, 44100);
    EXPECT_EQ(probed.channels, 2);
}

TEST_F(SpectrumWindow, CancelledDialogRecordsIntoTheNameInTheBox)
{
    auto form = Open();
    // With no answer the dialog is cancelled, so take.wav from the box is used.
    form->btnRecord->Click();
    FeedOneSecond(*system.last);
    form->btnStop->Click();
    EXPECT_EQ(QFile(dir.File("take.wav")).size(), 46 + 176400);
}

TEST_F(SpectrumWindow, WindowChangeRestartsCaptureAndKeepsAFinishedRecording)
{
    auto form = Open();
    form->WindowBox2->setCurrentText("Hanning");
    // The handler is called directly after the text is set. WindowBox2 governs the second spectrum
    // and WindowBox the first.
    form->WindowBox2Click();
    EXPECT_EQ(form->Analysis().FFTSpectrum2().Window(), fwHanning);
    EXPECT_EQ(form->Analysis().FFTSpectrum1().Window(), fwGaussian);
    EXPECT_TRUE(form->Capture()->Capturing());
    EXPECT_TRUE(form->cbVisualizationOnly->isChecked()) << "still monitoring";

    form->btnRecord->Click();
    FeedOneSecond(*system.last);
    // Changing the window mid-recording restarts capture in monitoring mode. The second fed second
    // therefore writes nothing, and the file keeps exactly one second.
    form->WindowBox->setCurrentText("None");
    form->WindowBoxClick();
    EXPECT_EQ(form->Analysis().FFTSpectrum1().Window(), fwNone);
    EXPECT_TRUE(form->Capture()->Capturing());
    FeedOneSecond(*system.last);
    EXPECT_EQ(QFile(dir.File("take.wav")).size(), 46 + 176400)
        << "the restart neither replaced nor extended the recording";
    EXPECT_TRUE(form->cbVisualizationOnly->isChecked()) << "it goes on monitoring";
}

TEST_F(SpectrumWindow, ChoosingAFormatRestartsWithIt)
{
    auto form = Open();
    form->StopButtonClick();
    form->FormatBox->setCurrentText("11025Hz 16bit Mono");
    // Both handlers run in this order, as a user's pick would trigger them.
    form->FormatBoxClick();
    form->FormatBoxChange();
    EXPECT_EQ(system.last->started, (CaptureFormat{11025, 16, 1}));
    EXPECT_EQ(form->Analysis().FFTSpectrum1().Power(), 7);
    FeedOneSecond(*system.last);
    EXPECT_EQ(form->Chart1->PointCount(), 7) << "seven bands at 11025 Hz";
}

TEST_F(SpectrumWindow, RecordingIntoAMissingFolderIsReportedAndStops)
{
    auto form = Open();
    // A path in a missing folder makes the browse handler throw, which leaves capture stopped and
    // Start usable.
    answer = dir.File("no/such/folder/x.wav");
    EXPECT_THROW(form->BrowseButtonClick(), platform::FileOpenError);
    EXPECT_FALSE(form->Capture()->Capturing());
    EXPECT_TRUE(form->StartButton->isEnabled());
}

TEST_F(SpectrumWindow, AFullDiskStopsTheRecordingAndKeepsAValidFile)
{
    auto form = Open();
    form->btnRecord->Click();
    // The medium takes 100000 bytes and then refuses more, as a full disk does (the application
    // object keeps the limit's signal from killing the process).
    rlimit saved{};
    // The file size limit of 100000 bytes stands in for a full disk. It is restored right after
    // the feed, so neither the checks below nor later tests are limited.
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &limit);
    FeedOneSecond(*system.last);
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(ReportedErrors(), QStringList{"Error writing audio file."});
    EXPECT_FALSE(form->Capture()->Capturing()) << "the recording stopped";
    const QByteArray file = testsupport::ReadFile(dir.File("take.wav"));
    ASSERT_GT(file.size(), 46);
    EXPECT_LE(file.size(), 100000);
    // Both size fields were rewritten to match whatever data made it to disk before the refusal.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 42), file.size() - 46u);
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), file.size() - 8u);
}

TEST_F(SpectrumWindow, StoppedBarsDecay)
{
    auto form = Open();
    FeedOneSecond(*system.last);
    const float heard = form->Levels().Level(0, 4);
    form->btnStop->Click();
    RunEventsFor(120);
    // After a stop the bars fall away with no input; 120 ms must take the band below 80 % of its
    // level.
    EXPECT_LT(form->Levels().Level(0, 4), heard * 0.8f);
}
