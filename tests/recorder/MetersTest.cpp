// The recorder window's meters on a scripted wave service: levels, calibration by slider, presets
// and typed text, the list heights, the scale pictures, and the recording format's chooser.

#include "deaudio/TdeAudioDevice.h"
#include "recorder/MainForm.h"
#include "recorder/Pictures.h"
#include "recorder/RecordingFiles.h"
#include "tests/recorder/FormatDialogAnswer.h"
#include "tests/recorder/ScriptedWindowTest.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ReportedErrors.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <bit>
#include <cstring>

using testsupport::ReportedErrors;

namespace {

// Factors are compared by their bits, so a table value is told apart from a literal one unit away
// in the last place, such as 1.2f.
std::uint32_t Bits(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

// One capture buffer of the start-up settings (8001 frames of 48 kHz stereo) whose left and
// right samples are constant.
QByteArray Constant(std::int16_t left, std::int16_t right)
{
    // 8001 frames of two 16-bit samples make 32004 bytes. That is the same size
    // CaptureBufferSize(192000, 6) gives in the block-size test.
    QByteArray bytes(8001 * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        // Each 4-byte frame holds the left sample in its first two bytes and the right sample in
        // the next two.
        std::memcpy(bytes.data() + i, &left, 2);
        std::memcpy(bytes.data() + i + 2, &right, 2);
    }
    return bytes;
}

// dynamic_cast yields null if the last child is not a PictureButton, and the comparisons against
// the scale buttons then fail.
platform::widgets::PictureButton* TopScale(const TForm1& form)
{
    // Children are listed bottom first: raise() moves one to the end.
    return dynamic_cast<platform::widgets::PictureButton*>(form.Panel4->children().constLast());
}

class Meters : public testsupport::ScriptedWindowTest {
protected:
    // Each test builds a new window on the fixture's scripted services, so calibration and list
    // states never carry over between tests.
    Meters() { form = std::make_unique<TForm1>(Services()); }
    // The input's oldest buffer is filled with `bytes` and reported.
    void Record(const QByteArray& bytes)
    {
        ASSERT_TRUE(service.CompleteInput(bytes));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // A click on an entry of a list.
    static void Choose(QComboBox* list, int index)
    {
        // setCurrentIndex alone does not emit activated, because Qt emits that signal only on user
        // interaction. It is emitted here by hand to reach the handlers a click would run.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void Type(QComboBox* list, const QString& text)
    {
        for (const QChar c : text) {
            // A key event with key code 0 carries only its text. Sending it to lineEdit() requires
            // an editable combo box, because Qt returns null for one that is not editable.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(list->lineEdit(), &press);
        }
    }
    // The order is left bar, left overload bar, right bar, right overload bar.
    void ExpectMeters(int left, int leftOverload, int right, int rightOverload)
    {
        EXPECT_EQ(form->PPMmeterL->value(), left);
        EXPECT_EQ(form->PPMmeterLpeak->value(), leftOverload);
        EXPECT_EQ(form->PPMmeterR->value(), right);
        EXPECT_EQ(form->PPMmeterRpeak->value(), rightOverload);
    }
};

}  // namespace

TEST_F(Meters, LevelsMoveTheBarsAtTheStartUpCalibration)
{
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
    // The combo box still shows its design-time text, so no calibration handler changed it while
    // the window was built.
    EXPECT_EQ(form->CalibrationCombo->currentText(), "ppm calibrate") << "no handler ran";
    EXPECT_EQ(form->PPMmeterL->geometry(), QRect(704, 40, 16, 391));
    EXPECT_EQ(form->PPMmeterRpeak->geometry(), QRect(742, 40, 16, 64));
    EXPECT_EQ(form->focusWidget(), form->PPMmeterL);

    Record(Constant(0, 0));
    ExpectMeters(7862, 0, 7862, 0);
    // The right sample, -32767, reads by its magnitude. Its raw position, 58979, is clamped to the
    // bar's maximum of 32767, and the overload is taken from the clamped value: 32767 - 28000 =
    // 4767, not 30979.
    Record(Constant(12910, -32767));
    ExpectMeters(28002, 2, 32767, 4767);
    EXPECT_EQ(form->PPMmeterL->minimum(), -5040);
    EXPECT_EQ(form->PPMmeterL->maximum(), 32767);
    Record(Constant(-12909, 100));
    // 100 reads (100 + 5040) × 1.56 = 8018.4, which gives 8018. The negative -12909 reads the same
    // 28000 as +12909 would.
    ExpectMeters(28000, 0, 8018, 0);
}

TEST_F(Meters, TheSliderRecalibratesFromItsTables)
{
    struct Case {
        int value;
        std::uint32_t factorBits;
        int minimum;
        int silence;
    };
    for (const Case& c : {Case{5, 0x3F800001, -2500, 2500}, Case{6, 0x3F800000, -2580, 2580},
                          Case{24, 0x3FDC28F6, -6240, 10733}, Case{0, 0x3F4CCCCD, 0, 0}}) {
        SCOPED_TRACE(c.value);
        // Moving the slider alone recalibrates both bars and the factor, and it rewrites the
        // list's text as -NdbFS.
        form->ppmSlider->setValue(c.value);
        EXPECT_EQ(Bits(form->MeterFactor), c.factorBits);
        for (const QProgressBar* meter : {form->PPMmeterL, form->PPMmeterR}) {
            EXPECT_EQ(meter->minimum(), c.minimum);
            EXPECT_EQ(meter->maximum(), 32767);
        }
        EXPECT_EQ(form->CalibrationCombo->currentText(), QString("-%1dbFS").arg(c.value));
        Record(Constant(0, 0));
        ExpectMeters(c.silence, 0, c.silence, 0);
    }
    // At "0 db/test" full scale stays out of the overload zone.
    Record(Constant(32767, 32767));
    ExpectMeters(26214, 0, 26214, 0);
    // The out-of-range value is clamped to 24, and the minimum follows row 24's -6240, so the
    // clamped value also ran the recalibration.
    form->ppmSlider->setValue(99);
    EXPECT_EQ(form->ppmSlider->value(), 24) << "clamped to the slider's range";
    EXPECT_EQ(form->PPMmeterL->minimum(), -6240);
}

TEST_F(Meters, PresetsSetTheirCalibrationAndTheSliderFollows)
{
    // From the start-up value 18 every preset moves the slider, whose tables have the last word.
    struct Case {
        int index;
        int minimum;
        std::uint32_t factorBits;
        int slider;
        const char* text;
    };
    for (const Case& c :
         {Case{0, 0, 0x3F4CCCCD, 0, "-0dbFS"}, Case{1, -3420, 0x3F8E147B, 9, "-9dbFS"},
          Case{2, -3820, 0x3F999999, 10, "-10dbFS"},  // 1.1999999, not 1.2
          Case{3, -5040, 0x3FC7AE14, 18, "-18dbFS"}, Case{4, -5586, 0x3FD5C28F, 21, "-21dbFS"},
          Case{5, -6240, 0x3FDC28F6, 24, "-24dbFS"}}) {
        SCOPED_TRACE(c.index);
        form->btnCalibration->Click();
        // The list picture opens the list at 124 pixels. A choice closes it to 24 and hands the
        // focus back to the left meter.
        EXPECT_EQ(form->CalibrationCombo->height(), 124);
        Choose(form->CalibrationCombo, c.index);
        EXPECT_EQ(form->CalibrationCombo->height(), 24) << "the list closes";
        EXPECT_EQ(form->focusWidget(), form->PPMmeterL);
        for (const QProgressBar* meter : {form->PPMmeterL, form->PPMmeterR}) {
            EXPECT_EQ(meter->minimum(), c.minimum);
            EXPECT_EQ(meter->maximum(), 32767);
        }
        EXPECT_EQ(Bits(form->MeterFactor), c.factorBits);
        EXPECT_EQ(form->ppmSlider->value(), c.slider);
        // The text that is left is the slider's -NdbFS form, not the preset's own text, because
        // the slider handler writes last.
        EXPECT_EQ(form->CalibrationCombo->currentText(), c.text);
    }
}

TEST_F(Meters, APresetAtTheSlidersValueKeepsItsOwnTextAndFactor)
{
    // Before any level: the bar keeps within its range as the range moves.
    Choose(form->CalibrationCombo, 0);
    // At slider 0 the range starts at 0, and the bar, never fed a level, stays at that minimum.
    EXPECT_EQ(form->PPMmeterL->value(), 0);
    form->ppmSlider->setValue(10);
    Choose(form->CalibrationCombo, 2);
    EXPECT_EQ(form->CalibrationCombo->currentText(), "-10dbFS");
    EXPECT_EQ(Bits(form->MeterFactor), Bits(1.2f)) << "the slider did not move";
}

TEST_F(Meters, TypedTextOnlySetsTheLeftMaximum)
{
    form->ppmSlider->setValue(24);
    for (QProgressBar* meter : {form->PPMmeterL, form->PPMmeterR})
        meter->setMaximum(30000);
    // The typed text goes to the left bar's maximum only. The right bar keeps the 30000 set by
    // hand, and the minimums, factor and slider keep slider 24's values.
    Type(form->CalibrationCombo, "-7");
    EXPECT_EQ(form->PPMmeterL->maximum(), 32767);
    EXPECT_EQ(form->PPMmeterR->maximum(), 30000);
    EXPECT_EQ(form->PPMmeterL->minimum(), -6240);
    EXPECT_EQ(form->PPMmeterR->minimum(), -6240);
    EXPECT_EQ(Bits(form->MeterFactor), 0x3FDC28F6u);
    EXPECT_EQ(form->ppmSlider->value(), 24);
    EXPECT_TRUE(form->CalibrationCombo->currentText().endsWith("-7"));
}

TEST_F(Meters, TheListPictureTogglesTheHeightAndAnyListClickClosesAll)
{
    form->btnCalibration->Click();
    EXPECT_EQ(form->CalibrationCombo->height(), 124);
    // A second click on the same list picture closes the list again.
    form->btnCalibration->Click();
    EXPECT_EQ(form->CalibrationCombo->height(), 24);
    form->btnCalibration->Click();
    // The display list is opened by hand, so that one choice in it shows that every list closes,
    // this one included.
    form->DisplayCombo->resize(form->DisplayCombo->width(), 124);
    Choose(form->DisplayCombo, 1);
    EXPECT_EQ(form->CalibrationCombo->height(), 24);
    EXPECT_EQ(form->DisplayCombo->height(), 24);
    EXPECT_EQ(form->focusWidget(), form->PPMmeterL);
}

TEST_F(Meters, ClickingTheScaleCyclesDinRtwBbc)
{
    EXPECT_EQ(TopScale(*form), form->scaleDIN);
    const platform::widgets::PictureButton* cycle[] = {form->scaleRTW, form->scaleBBC,
                                                       form->scaleDIN};
    for (const auto* next : cycle) {
        // Each click raises the next picture in the cycle DIN, RTW, BBC and back to DIN.
        TopScale(*form)->Click();
        EXPECT_EQ(TopScale(*form), next);
    }
    for (const auto* scale : cycle) {
        EXPECT_EQ(scale->toolTip(), "DIN/BBC scale");
        // All three pictures share one tooltip and one position, so only the raised one is seen.
        EXPECT_EQ(scale->pos(), QPoint(-1, 0)) << "one pixel outside the panel";
    }
    EXPECT_EQ(form->Panel4->geometry(), QRect(719, 40, 24, 394));
    // The scale is a picture only: the same levels read as before.
    Record(Constant(12910, 0));
    // The right sample of 0 reads silence at the start-up calibration, which is 7862.
    ExpectMeters(28002, 2, 7862, 0);
}

// The arrow beside a list opens it; closed by Escape, the list leaves no tall empty field over the
// meter or the scope, and the next click on the arrow opens it again.
TEST_F(Meters, EscapeClosesAListAndTheNextArrowClickOpensIt)
{
    // The window is shown because the popup list can only become visible inside a shown window.
    form->show();
    struct Case {
        platform::widgets::PictureButton* arrow;
        QComboBox* list;
        int openHeight;
    };
    for (const Case& c : {Case{form->btnCalibration, form->CalibrationCombo, 124},
                          Case{form->btnDisplay, form->DisplayCombo, 108}}) {
        SCOPED_TRACE(c.list->toolTip().toStdString());
        c.arrow->Click();
        EXPECT_EQ(c.list->height(), c.openHeight);
        ASSERT_TRUE(c.list->view()->isVisible());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape goes to the popup's view, as it would when the list has the keyboard, and must
        // also bring the height back to 24.
        QCoreApplication::sendEvent(c.list->view(), &escape);
        EXPECT_FALSE(c.list->view()->isVisible());
        EXPECT_EQ(c.list->height(), 24);
        c.arrow->Click();
        EXPECT_EQ(c.list->height(), c.openHeight);
        EXPECT_TRUE(c.list->view()->isVisible()) << "one click opens the list again";
        // The popup is closed so the next case starts with no list open.
        c.list->hidePopup();
    }
}

TEST(MeterScales, DrawTheOverloadBandAndTheRedMarks)
{
    const auto isRed = [](const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // Red here means a strong red channel with weak green and blue, which is loose enough to
        // tolerate antialiased edges.
        return c.red() > 150 && c.green() < 80 && c.blue() < 80;
    };
    QImage images[3];
    int i = 0;
    for (const auto scale : {pictures::Scale::DIN, pictures::Scale::RTW, pictures::Scale::BBC}) {
        const QImage image = pictures::MeterScale(scale).toImage();
        EXPECT_EQ(image.size(), QSize(26, 403));
        // At x = 1 the overload band covers rows 5 to 62 inclusive. The checks hit each edge and
        // the row just outside it.
        EXPECT_FALSE(isRed(image, 1, 4));
        EXPECT_TRUE(isRed(image, 1, 5));
        EXPECT_TRUE(isRed(image, 1, 62));
        EXPECT_FALSE(isRed(image, 1, 63));
        for (const int row : {171, 259})
            EXPECT_TRUE(isRed(image, 4, row)) << row;
        // Row 183 lies between the red marks and holds a light tick, so it is checked for
        // lightness instead of redness.
        EXPECT_FALSE(isRed(image, 4, 183));
        EXPECT_GT(image.pixelColor(4, 183).lightness(), 150) << "a light tick";
        images[i++] = image;
    }
    EXPECT_NE(images[0], images[1]) << "DIN and RTW differ in their labels";
    EXPECT_NE(images[1], images[2]);
}

TEST_F(Meters, CancellingTheChooserShowsTheCodecServicesDescription)
{
    EXPECT_EQ(form->AudioCombo->currentText(), "PCM: 48.000 kHz, 16bit, Stereo");
    const TdeWaveFormat before = form->RecordConvert->FormatOut();
    QString title;
    testsupport::AnswerFormatDialog(title);
    form->btnSelectFormat->Click();
    // An unanswered dialog counts as cancelled. The format stays as it was, but the text is
    // replaced by the codec service's description, which spells it 16 Bit instead of 16bit.
    EXPECT_EQ(title, "audio quality");
    EXPECT_EQ(form->AudioCombo->currentText(), "PCM: 48.000 kHz, 16 Bit, Stereo");
    EXPECT_TRUE(form->RecordConvert->FormatOut().IsEqual(before));
    EXPECT_TRUE(form->PPMmeterR->isVisibleTo(form.get()));

    // Typing into the field opens the chooser as well.
    title.clear();
    testsupport::AnswerFormatDialog(title);
    // A single typed character opens the chooser just as the button does, and after cancelling the
    // same description is shown.
    Type(form->AudioCombo, "x");
    EXPECT_EQ(title, "audio quality");
    EXPECT_EQ(form->AudioCombo->currentText(), "PCM: 48.000 kHz, 16 Bit, Stereo");
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
}

TEST_F(Meters, AMonoFormatHidesTheRightMeterWhoseOverloadBarStillMoves)
{
    QString title;
    testsupport::AnswerFormatDialog(title, "PCM", "48.000 kHz, 16 Bit, Mono");
    // Choosing the list's third entry opens the chooser, which is answered with mono. The right
    // meter is hidden, but its overload bar stays visible.
    Choose(form->AudioCombo, 2);
    EXPECT_EQ(form->AudioCombo->currentText(), "PCM: 48.000 kHz, 16 Bit, Mono");
    EXPECT_EQ(form->RecordConvert->FormatOut().Channels(), 1);
    EXPECT_FALSE(form->PPMmeterR->isVisibleTo(form.get()));
    EXPECT_TRUE(form->PPMmeterRpeak->isVisibleTo(form.get()));

    // The running monitoring keeps its stereo input.
    Record(Constant(0, 32767));
    // Monitoring that is already running keeps its stereo buffers, so the right channel still
    // drives its bar and overload: 32767 clamped gives 4767 over 28000.
    ExpectMeters(7862, 0, 32767, 4767);

    // The next capture records the chosen format.
    form->btnHalt->Click();
    // A new levels capture uses the mono format, and the probe of the file it writes shows one
    // channel.
    form->btnLevels->Click();
    Record(Constant(1000, 1000));
    form->btnHalt->Click();
    EXPECT_EQ(testsupport::ProbeAudio(dir.File("levels.wav")).channels, 1);

    testsupport::AnswerFormatDialog(title, "PCM", "48.000 kHz, 16 Bit, Stereo");
    // Choosing stereo again brings the right meter back.
    form->btnSelectFormat->Click();
    EXPECT_TRUE(form->PPMmeterR->isVisibleTo(form.get()));
}

// A current folder that cannot be written: monitoring goes on without "levels.wav", the meters
// move, and the message comes once, not at every start.
class MonitoringWithoutItsFile : public testsupport::ScriptedWindowTest {};

TEST_F(MonitoringWithoutItsFile, TheMetersMoveAndTheMessageComesOnce)
{
    const testsupport::ReadOnlyFolder readOnly(dir.File(""));
    // The window is built only after the folder is made read-only, so its start-up monitoring
    // cannot create levels.wav and has to run without it.
    form = std::make_unique<TForm1>(Services());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Mode(), rmCapturing);
    EXPECT_EQ(form->edStatus->text(), "monitoring levels");
    EXPECT_FALSE(QFile::exists(dir.File("levels.wav")));
    ASSERT_TRUE(service.CompleteInput(Constant(12910, 0)));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Without a file the levels still reach the bars: 28002 on the left and silence on the right.
    EXPECT_EQ(form->PPMmeterL->value(), 28002);
    EXPECT_EQ(form->PPMmeterR->value(), 7862);

    form->btnHalt->Click();
    form->btnLevels->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Mode(), rmCapturing);
    // After two starts exactly one message has been reported, so the note is not repeated at each
    // start.
    EXPECT_EQ(ReportedErrors(), QStringList{"Cannot create file levels.wav\n"
                                            + recording::MonitoringWithoutFileNote()});
    ReportedErrors().clear();
}
