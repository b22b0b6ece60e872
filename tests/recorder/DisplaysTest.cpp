// The recorder's displays and mixer panel on scripted services: the time sweep, the channel
// choice, the overlays and their captures, and the mixer panel's start-up, writes and switches;
// and the overlays' own parts (audio to real, the scope's axes, the waterfall's spectra).

#include "deaudio/TdeAudioDevice.h"
#include "platform/mixer/pulse/PulseMixerService.h"
#include "recorder/BufferSizes.h"
#include "recorder/MainForm.h"
#include "recorder/SweepTable.h"
#include "tests/recorder/ScriptedWindowTest.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/ScriptedMixerService.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMetaMethod>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using testsupport::ReportedErrors;
using namespace platform::mixer;
using Scripted = testsupport::ScriptedMixerService;

namespace {

// Runs the event loop twice, so that events posted by handlers during the first pass also get a
// turn before the test reads the window.
void Drain()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

MixerLine LineRecord(std::uint32_t lineId, std::uint32_t channels, const char* name)
{
    // Zero-initialised, so every field not set below reads as 0 in the record the scripted mixer
    // reports.
    MixerLine line{};
    line.lineId = lineId;
    line.channels = channels;
    std::strncpy(line.name, name, sizeof line.name);
    return line;
}

Scripted::Control Volume(std::uint32_t id, std::vector<std::int32_t> values)
{
    // One value per channel, no flags and no items; the texts stay empty because only multiplexers
    // name their items.
    return {{id, ControlVolume, 0, 0}, std::move(values), {}};
}

Scripted::Control Mute(std::uint32_t id, std::int32_t value)
{
    // ControlUniform with a single value: one mute state shared by both channels.
    return {{id, ControlMute, ControlUniform, 0}, {value}, {}};
}

// A sound card's mixer: playback "Speakers" (volume 1, mute 2); recording with a multiplexer (3)
// over "Line In" (line 201: volume 4, mute 5) and "Microphone" (line 202: volume 6, mute 7).
// "Line In" is the selected source; the speakers are muted.
void SoundCard(Scripted& service)
{
    Scripted::Control mux{{3, ControlMux, ControlUniform | ControlMultiple, 2}, {1, 0}, {}};
    mux.texts = {{201, 0, {}}, {202, 0, {}}};
    // Index 0 is playback and index 1 is recording. Tests cut this down before Open: `pop_back` on
    // the list removes recording, and `pop_back` on `destinations[1].sources` removes the
    // microphone.
    service.destinations = {
        {{LineRecord(100, 2, "Speakers"), {Volume(1, {40000, 30000}), Mute(2, 1)}}, {}},
        {{LineRecord(200, 2, "Recording"), {mux}},
         {{LineRecord(201, 2, "Line In"), {Volume(4, {100, 200}), Mute(5, 0)}},
          {LineRecord(202, 2, "Microphone"), {Volume(6, {20000, 20000}), Mute(7, 0)}}}},
    };
}

std::vector<std::string> Writes(Scripted& service)
{
    // Keeps only value writes, with the call name stripped, so a test compares just what the panel
    // wrote.
    std::vector<std::string> writes;
    for (const std::string& call : service.log)
        if (call.starts_with("SetControlValues"))
            writes.push_back(call.substr(std::strlen("SetControlValues ")));
    // Clearing the log means each call returns only the writes made since the previous call. Tests
    // call it once to drop what start-up logged.
    service.log.clear();
    return writes;
}

// Whether the window still reacts to a signal of `sender` (probed by disconnecting it).
template <class Signal>
bool Attached(QObject* sender, Signal signal, QObject* window)
{
    // An empty QMetaMethod as the slot matches every slot of `window`; disconnect returns true
    // when at least one connection existed. The probe removes those connections, so the window
    // stops reacting to that signal afterwards.
    return QObject::disconnect(sender, QMetaMethod::fromSignal(signal), window, QMetaMethod());
}

void ReleaseMouse(QWidget* widget)
{
    // Release at local point (5, 5), translated to the matching global point; sendEvent delivers
    // it synchronously, so the window has already handled it when this returns.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// 16-bit stereo PCM: a sine of `frequency` on the left at `amplitude`, its half on the right.
QByteArray StereoSine(int frames, double frequency, double amplitude)
{
    // Four bytes per frame: two channels of two bytes. Every sample is written below, so the
    // buffer can start uninitialised.
    QByteArray pcm(frames * 4, Qt::Uninitialized);
    auto* samples = reinterpret_cast<std::int16_t*>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        // Phase steps assume 48 kHz; `amplitude` has to stay within the int16 range for the casts
        // below to hold the value.
        const double value = amplitude * std::sin(2 * std::numbers::pi * frequency * i / 48000);
        samples[2 * i] = std::int16_t(std::lround(value));
        samples[2 * i + 1] = std::int16_t(std::lround(value / 2));
    }
    return pcm;
}

// Each test may edit `mixer` (destinations, sources, mixer count) before calling Open, because the
// window reads the mixer only when it is built.
class RecorderPanel : public testsupport::ScriptedWindowTest {
protected:
    RecorderPanel()
    {
        // The single output device the scripted audio service reports: two channels, named "Line
        // In".
        platform::audio::WaveOutCaps output{};
        std::strncpy(output.name, "Line In", sizeof output.name);
        output.channels = 2;
        service.outputs = {output};
        // Cleared and reloaded, so the device list picks up `service.outputs` set just above.
        ClearAudioDevices();
        LoadAudioDevices();
        SoundCard(mixer);
    }
    // The window goes before the mixer it uses.
    ~RecorderPanel() override { form.reset(); }

    TForm1& Open()
    {
        const TForm1::Services services = Services();
        // The fixture owns the window, so the destructor can drop it before `mixer` and
        // `scopedCard` go.
        form = std::make_unique<TForm1>(services);
        return *form;
    }

    Scripted mixer;
    // Declared after `mixer`: members are destroyed in reverse order, so this goes before the
    // mixer it refers to.
    ScopedMixerService scopedCard{mixer};
};

}  // namespace

// The time sweep.

TEST(SweepTable, ChoosesTheDivisorAndItsTextAtEachBoundary)
{
    struct Case {
        int value;
        std::int32_t divisor;
        const char* text;
    };
    // Each range appears as its first and last value. For example 1023 still gives divisor 8 and
    // ".15s", while 1024 starts divisor 6 and ".30s"; 1794 up to 2045 gives divisor 1.
    for (const Case c : {Case{10, 8, ".15s"},
                         {1023, 8, ".15s"},
                         {1024, 6, ".30s"},
                         {1279, 6, ".30s"},
                         {1280, 4, ".35s"},
                         {1535, 4, ".35s"},
                         {1536, 2, ".45s"},
                         {1793, 2, ".45s"},
                         {1794, 1, "1.15s"},
                         {2045, 1, "1.15s"}}) {
        const Sweep sweep = SweepFor(c.value);
        EXPECT_EQ(sweep.divisor, c.divisor) << c.value;
        EXPECT_EQ(sweep.text, c.text) << c.value;
    }
}

TEST_F(RecorderPanel, StartsWithTheSweepAtAThirdOfASecondAndTheOverlaysOff)
{
    TForm1& f = Open();
    // A start value of 1024 matches the table's divisor 6 and ".30s".
    EXPECT_EQ(f.BufferDivisor, 6);
    EXPECT_EQ(f.Label15->text(), ".30s");
    EXPECT_EQ(f.sweepSlider->value(), 1024);
    EXPECT_EQ(f.deOscilloscope->NumberOfPoints(), 2048);
    EXPECT_EQ(f.deOscilloscope->Layout(), olLeftChannel);
    EXPECT_TRUE(f.SLScope2->isHidden());
    EXPECT_TRUE(f.SLWaterfall1->isHidden());
    EXPECT_FALSE(f.ALAudioIn1->Enabled());
    EXPECT_FALSE(f.ALDSAudioIn1->Enabled());
    EXPECT_FALSE(f.ALRemoveDC1->Enabled());
    EXPECT_FALSE(f.ALAudioCompressor1->Enabled());
    EXPECT_EQ(f.SLScope2->geometry(), QRect(7, 40, 688, 390));
    EXPECT_EQ(f.SLWaterfall1->geometry(), QRect(7, 40, 688, 390));
}

TEST_F(RecorderPanel, SweepSetsPointsDivisorAndTextAndTheNextCaptureUsesIt)
{
    TForm1& f = Open();
    // 1280 falls in 1280–1535: divisor 4, and the point count follows the slider value to 1280.
    f.sweepSlider->setValue(1280);
    EXPECT_EQ(f.BufferDivisor, 4);
    EXPECT_EQ(f.Label15->text(), ".35s");
    EXPECT_EQ(f.deOscilloscope->NumberOfPoints(), 1280);
    f.sweepSlider->setValue(10);
    EXPECT_EQ(f.BufferDivisor, 8);
    EXPECT_EQ(f.Label15->text(), ".15s");
    EXPECT_EQ(f.deOscilloscope->NumberOfPoints(), 1280) << "10 leaves the number of points";

    // 1794 gives divisor 1. The release restarts capture, so the buffer is sized from 192000 bytes
    // per second (48000 frames of 4 bytes) at that divisor.
    f.sweepSlider->setValue(1794);
    ReleaseMouse(f.sweepSlider);
    ASSERT_EQ(f.Mode(), rmCapturing);
    EXPECT_EQ(f.deAudioIn->BufferSize(), CaptureBufferSize(192000, 1));
}

TEST_F(RecorderPanel, DraggingWhileMonitoringStopsAtTheFirstChangeAndRestartsOnRelease)
{
    TForm1& f = Open();
    ASSERT_EQ(f.Mode(), rmCapturing);
    // The first change of a drag stops monitoring and records in ResumeLevels that it has to
    // resume; the second change below leaves both as they are.
    f.sweepSlider->setValue(1300);
    EXPECT_EQ(f.Mode(), rmStopped);
    EXPECT_EQ(f.edStatus->text(), "stopped");
    EXPECT_EQ(f.ResumeLevels, 1);
    f.sweepSlider->setValue(1600);
    EXPECT_EQ(f.Mode(), rmStopped);
    EXPECT_EQ(f.ResumeLevels, 1);

    ReleaseMouse(f.sweepSlider);
    EXPECT_EQ(f.ResumeLevels, 0);
    EXPECT_EQ(f.Mode(), rmCapturing);
    EXPECT_EQ(f.LevelsOnly, 1);
    EXPECT_EQ(f.edStatus->text(), "monitoring levels");
    // The last value, 1600, lies in 1536–1793, so the restarted capture uses divisor 2.
    EXPECT_EQ(f.deAudioIn->BufferSize(), CaptureBufferSize(192000, 2));
}

TEST_F(RecorderPanel, DraggingDuringARecordingEndsItAndRestartsNothing)
{
    TForm1& f = Open();
    f.btnRecord->Click();
    ASSERT_EQ(f.LevelsOnly, 0);
    const QString recording = f.FileName();
    // Stopping mid-recording completes the file. ResumeLevels stays 0, so the release below starts
    // nothing.
    f.sweepSlider->setValue(1500);
    EXPECT_EQ(f.Mode(), rmStopped);
    EXPECT_EQ(f.RecordWriter(), nullptr) << "the recording's file is complete";
    EXPECT_EQ(f.Label3A->text(), recording);
    EXPECT_EQ(f.ResumeLevels, 0);
    ReleaseMouse(f.sweepSlider);
    EXPECT_EQ(f.Mode(), rmStopped);
}

TEST_F(RecorderPanel, ChannelChoiceSetsTheLayoutAndTopBottomHidesTheReferenceLines)
{
    TForm1& f = Open();
    // Indexed by the combo's item index. The order 4, 0, 4, 1, … leaves top-bottom several times,
    // checking that the reference lines come back each time.
    const TOscilloscopeLayout layouts[] = {olLeftChannel, olRightChannel, olOverlay, olLeftRight,
                                           olTopBottom};
    for (const int index : {4, 0, 4, 1, 2, 3}) {
        f.DisplayCombo->setCurrentIndex(index);
        emit f.DisplayCombo->activated(index);
        EXPECT_EQ(f.deOscilloscope->Layout(), layouts[index]) << index;
        EXPECT_EQ(f.Shape2->isHidden(), index == 4) << index;
        EXPECT_EQ(f.Shape3->isHidden(), index == 4) << index;
    }
    // Text that names no item shows the lines and keeps the layout.
    f.DisplayCombo->setCurrentIndex(4);
    emit f.DisplayCombo->activated(4);
    f.DisplayCombo->setEditText("something");
    // Qt emits textEdited only for edits made by the user, not for setEditText, so the signal is
    // emitted by hand.
    emit f.DisplayCombo->lineEdit()->textEdited("something");
    EXPECT_EQ(f.deOscilloscope->Layout(), olTopBottom);
    EXPECT_FALSE(f.Shape2->isHidden());
}

TEST_F(RecorderPanel, TheListButtonTogglesTheListHeight)
{
    TForm1& f = Open();
    ASSERT_EQ(f.DisplayCombo->height(), 24);
    f.btnDisplay->Click();
    EXPECT_EQ(f.DisplayCombo->height(), 108);
    f.btnDisplay->Click();
    EXPECT_EQ(f.DisplayCombo->height(), 24);
}

// The overlays.

TEST_F(RecorderPanel, ScopeSwitchTogglesTheScopeWhileItsCaptureStaysOn)
{
    TForm1& f = Open();
    f.Image1->Click();
    EXPECT_FALSE(f.SLScope2->isHidden());
    EXPECT_TRUE(f.ALAudioIn1->Enabled());
    EXPECT_FALSE(f.ALDSAudioIn1->Enabled());
    // 10240 bytes hold 2560 stereo 16-bit frames, the block size the scope tests below feed and
    // expect.
    EXPECT_EQ(f.ALAudioIn1->BufferSize(), 10240u);
    f.Image1->Click();
    EXPECT_TRUE(f.SLScope2->isHidden());
    EXPECT_TRUE(f.ALAudioIn1->Enabled());
    EXPECT_EQ(f.Mode(), rmCapturing) << "the window's own monitoring runs on";
}

TEST_F(RecorderPanel, SpectrumSwitchReplacesTheScopeWithTheWaterfall)
{
    TForm1& f = Open();
    f.Image1->Click();
    f.Image2->Click();
    EXPECT_TRUE(f.SLScope2->isHidden());
    EXPECT_FALSE(f.SLWaterfall1->isHidden());
    EXPECT_FALSE(f.ALAudioIn1->Enabled());
    EXPECT_TRUE(f.ALDSAudioIn1->Enabled());
    f.Image1->Click();
    EXPECT_FALSE(f.SLScope2->isHidden());
    EXPECT_TRUE(f.SLWaterfall1->isHidden());
    EXPECT_FALSE(f.ALDSAudioIn1->Enabled());
    // The first click shows the waterfall again; the second hides it.
    f.Image2->Click();
    f.Image2->Click();
    EXPECT_TRUE(f.SLScope2->isHidden());
    EXPECT_TRUE(f.SLWaterfall1->isHidden());
    EXPECT_TRUE(f.ALDSAudioIn1->Enabled()) << "hiding the waterfall leaves its capture running";
}

TEST_F(RecorderPanel, TheScopesCaptureFeedsBothChannels)
{
    TForm1& f = Open();
    f.Image1->Click();
    // The scope's capture is the device opened last.
    ASSERT_TRUE(service.CompleteInput(StereoSine(2560, 1000, 8000)));
    Drain();
    ASSERT_EQ(f.SLScope2->ChannelData(0).size(), 2560u);
    // At 1000 Hz and 48 kHz, sample 12 is a quarter turn (2π·1000·12/48000 = π/2), so the left
    // reads 8000·1 = 8000 and the right half of it, 4000.
    EXPECT_EQ(f.SLScope2->ChannelData(0)[12],
              std::round(8000 * std::sin(2 * std::numbers::pi * 0.25)));
    EXPECT_EQ(f.SLScope2->ChannelData(1)[12], 4000);
    // The x axis spans the number of samples delivered.
    EXPECT_EQ(f.SLScope2->XMaximum(), 2560);
}

TEST_F(RecorderPanel, DcOffsetAndCompressionSwitchTheScopesCapture)
{
    TForm1& f = Open();
    f.Image1->Click();
    // Turning DC removal off, below, also stops the scope's capture, while turning compression off
    // keeps it running.
    f.radiobox3->Click();
    EXPECT_FALSE(f.radiobox3checked->isHidden());
    EXPECT_TRUE(f.ALRemoveDC1->Enabled());
    EXPECT_TRUE(f.ALAudioIn1->Enabled());
    f.radiobox3checked->Click();
    EXPECT_TRUE(f.radiobox3checked->isHidden());
    EXPECT_FALSE(f.ALRemoveDC1->Enabled());
    EXPECT_FALSE(f.ALAudioIn1->Enabled()) << "the scope's data stops";

    f.radiobox4->Click();
    EXPECT_TRUE(f.ALAudioCompressor1->Enabled());
    EXPECT_TRUE(f.ALAudioIn1->Enabled());
    f.radiobox4checked->Click();
    EXPECT_FALSE(f.ALAudioCompressor1->Enabled());
    EXPECT_TRUE(f.ALAudioIn1->Enabled());
    EXPECT_TRUE(Writes(mixer).empty()) << "these two switches leave the mixer alone";
}

TEST(AudioToReal, HandsEachChannelToItsPinAsReals)
{
    TdeWaveFormat format;
    // Consistent PCM fields: block align 4 = 2 channels × 2 bytes, and 48000 × 4 = 192000 bytes
    // per second.
    format.SetFormatTag(TdeWaveFormat::PCM);
    format.SetChannels(2);
    format.SetSamplesPerSec(48000);
    format.SetBitsPerSample(16);
    format.SetBlockAlign(4);
    format.SetAvgBytesPerSec(192000);
    QObject source;
    TdeAudioSubject subject(&source, &format);
    AudioToReal toReal(nullptr);
    std::vector<float> left, right;
    toReal.ConnectPin(0, [&](std::span<const float> s) { left.assign(s.begin(), s.end()); });
    toReal.ConnectPin(1, [&](std::span<const float> s) { right.assign(s.begin(), s.end()); });
    subject.Attach(toReal.QueryAudioObserver());
    const std::int16_t frames[] = {-32768, 32767, 5, -7, 0, 1};
    // One trailing byte of an unfinished frame is left out.
    subject.NotifyObservers(&subject, frames, sizeof frames - 1);
    EXPECT_EQ(left, (std::vector<float>{-32768, 5}));
    EXPECT_EQ(right, (std::vector<float>{32767, -7}));
    // Detached before `toReal` and `subject` leave scope.
    subject.Detach(toReal.QueryAudioObserver());
}

TEST(ScopeOverlayAxes, YStaysAtAThousandUntilTheSignalGoesBeyond)
{
    ScopeOverlay scope(nullptr);
    // Defaults with no data: y range 1000, x range 1024.
    EXPECT_EQ(scope.YMaximum(), 1000);
    EXPECT_EQ(scope.XMaximum(), 1024);
    const std::vector<float> small = {10, -900, 400};
    scope.SetChannelData(0, small);
    EXPECT_EQ(scope.YMaximum(), 1000);
    EXPECT_EQ(scope.XMaximum(), 3);
    const std::vector<float> loud = {100, -12000, 3000, 200};
    // The y range follows the largest magnitude, here the negative −12000; the x range follows the
    // length of the latest data.
    scope.SetChannelData(1, loud);
    EXPECT_EQ(scope.YMaximum(), 12000);
    EXPECT_EQ(scope.XMaximum(), 4);
}

TEST(ScopeOverlayPaint, DrawsBothChannelsInTheirColoursOnTheDarkBackground)
{
    ScopeOverlay scope(nullptr);
    scope.resize(100, 80);
    // Rising runs from −1000 to 995 and falling from 1000 to −995, so both fit in the default y
    // range of 1000 and begin at the bottom and the top edges.
    std::vector<float> rising(400), falling(400);
    for (int i = 0; i < 400; ++i) {
        rising[std::size_t(i)] = float(i * 5 - 1000);
        falling[std::size_t(i)] = float(1000 - i * 5);
    }
    scope.SetChannelData(0, rising);
    scope.SetChannelData(1, falling);
    const QImage image = scope.grab().toImage();
    // Mid-width, near the top, neither trace passes, so the background shows.
    EXPECT_EQ(image.pixelColor(50, 5), QColor(0x20, 0x20, 0x20));
    // Channel 0 climbs from the bottom left; channel 1 falls from the top left.
    EXPECT_EQ(image.pixelColor(2, 78), QColor(0x00, 0xBB, 0x00));
    EXPECT_EQ(image.pixelColor(2, 1), QColor(0x00, 0xBB, 0xBB));
}

TEST(WaterfallSpectrumTest, PutsAToneInItsBinAtItsLevel)
{
    WaterfallSpectrum spectrum;
    // A tone at the exact centre of bin 100, so its energy lands in one bin.
    const double frequency = WaterfallSpectrum::BinFrequency(100, 48000);
    std::vector<float> tone(WaterfallSpectrum::FrameSize * 2 + 10);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(32768 * std::sin(2 * std::numbers::pi * frequency * double(i) / 48000));
    std::vector<std::vector<float>> rows;
    // In two pieces that do not end on a frame: the rest carries over.
    const auto collect = [&](std::span<const float> levels) {
        rows.emplace_back(levels.begin(), levels.end());
    };
    // 1500 samples make no row, so a frame is longer than that. The remaining samples complete two
    // frames, and the last 10 are held over.
    spectrum.Add(std::span(tone).first(1500), collect);
    EXPECT_TRUE(rows.empty());
    spectrum.Add(std::span(tone).subspan(1500), collect);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1].size(), std::size_t(WaterfallSpectrum::BinCount));
    EXPECT_EQ(std::max_element(rows[1].begin(), rows[1].end()) - rows[1].begin(), 100);
    // A full-scale amplitude of 32768 reaches MaximumLevel within 0.1.
    EXPECT_NEAR(rows[1][100], WaterfallSpectrum::MaximumLevel, 0.1);
    EXPECT_LT(rows[1][300], 20) << "far from the tone the window keeps the level low";
    EXPECT_EQ(WaterfallSpectrum::BinOf(frequency, 48000), 100);

    // Cleared, so only rows from the next call are counted.
    rows.clear();
    spectrum.Add(std::vector<float>(WaterfallSpectrum::FrameSize), collect);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(*std::max_element(rows[0].begin(), rows[0].end()), 0.0f) << "silence is level 0";
}

TEST(WaterfallColours, RunFromNearBlackThroughBlueToRed)
{
    // Level 0 maps to black and MaximumLevel to red. Twice the maximum is still red, and a quarter
    // of it has hue 180.
    EXPECT_EQ(QColor(WaterfallColour(0)), QColor(Qt::black));
    EXPECT_EQ(QColor(WaterfallColour(WaterfallSpectrum::MaximumLevel)), QColor(Qt::red));
    EXPECT_EQ(QColor(WaterfallColour(WaterfallSpectrum::MaximumLevel * 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(WaterfallColour(WaterfallSpectrum::MaximumLevel / 4)).hue(), 180);
}

TEST(WaterfallOverlayPaint, ShowsTheNewestSpectrumOnTopAtItsFrequency)
{
    WaterfallOverlay waterfall(nullptr);
    // 512 columns across 0–24000 Hz (half of 48 kHz): 46.875 Hz per column.
    waterfall.resize(512, 500);
    const double frequency = 6000;
    std::vector<float> tone(WaterfallSpectrum::FrameSize);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(16384 * std::sin(2 * std::numbers::pi * frequency * double(i) / 48000));
    waterfall.AddSamples(tone);
    // A silent frame added after the tone becomes the newest spectrum, which the overlay draws on
    // top.
    waterfall.AddSamples(std::vector<float>(WaterfallSpectrum::FrameSize));
    EXPECT_EQ(waterfall.SpectrumCount(), 2);
    const QImage image = waterfall.grab().toImage();
    // 6000 × 512 / 24000 = 128.
    const int toneColumn = 6000 * 512 / 24000;
    EXPECT_NEAR(waterfall.ColumnFrequency(toneColumn), frequency, 24000.0 / 512);
    // Row 0: the silence that came last; row 1: the tone; further down: nothing yet.
    EXPECT_EQ(image.pixelColor(toneColumn, 0), QColor(Qt::black));
    EXPECT_GT(QColor(image.pixel(toneColumn, 1)).red(), 200);
    // 40 columns off is about 1875 Hz from the tone.
    EXPECT_EQ(image.pixelColor(toneColumn + 40, 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(toneColumn, 2), QColor(Qt::black));
}

// The mixer panel.

TEST_F(RecorderPanel, StartUpFillsTheListsAndFindsTheMicrophone)
{
    TForm1& f = Open();
    // With a single mixer the mixer list is filled but kept hidden.
    EXPECT_EQ(f.ComboBox3->count(), 1);
    EXPECT_EQ(f.ComboBox3->itemText(0), "Mixer 0");
    EXPECT_TRUE(f.ComboBox3->isHidden());
    ASSERT_EQ(f.ComboBox1->count(), 2);
    EXPECT_EQ(f.ComboBox1->itemText(0), "Playback");
    EXPECT_EQ(f.ComboBox1->itemText(1), "Recording");
    // Of Playback and Recording, the recording destination is the one selected.
    EXPECT_EQ(f.ComboBox1->currentIndex(), 1);
    ASSERT_EQ(f.ComboBox2->count(), 3);
    // The recording line itself comes first, then its sources: "Line In" at 1 and "Microphone" at
    // 2.
    EXPECT_EQ(f.ComboBox2->itemText(0), "Recording");
    EXPECT_EQ(f.ComboBox2->itemText(2), "Microphone");
    EXPECT_EQ(f.MicrophoneIndex, 2);
    // The updating flag is cleared once start-up ends.
    EXPECT_FALSE(f.FUpdatingMixer);
}

TEST_F(RecorderPanel, StartUpReadsTheSlidersAndSwitchesAndWritesNothing)
{
    TForm1& f = Open();
    // Each slider takes the first channel: 20000 from the microphone's control 6, and 40000 (not
    // 30000) from the speakers' control 1.
    EXPECT_EQ(f.slMicLevel->value(), 20000);
    EXPECT_EQ(f.slVolume->value(), 40000);
    EXPECT_FALSE(f.slMicLevel->isHidden());
    EXPECT_FALSE(f.slVolume->isHidden());
    EXPECT_TRUE(f.radiobox1checked->isHidden()) << "the microphone is not the selected source";
    EXPECT_FALSE(f.radiobox2checked->isHidden()) << "the speakers are muted";
    EXPECT_TRUE(Writes(mixer).empty());
}

TEST_F(RecorderPanel, SlidersAndSwitchesWriteTheirLines)
{
    TForm1& f = Open();
    // Drops whatever start-up logged.
    Writes(mixer);
    f.slVolume->setValue(32768);
    // Moving the volume slider writes both channels of control 1 and rewrites mute control 2,
    // keeping it at 1 because the speakers are muted.
    EXPECT_EQ(Writes(mixer), (std::vector<std::string>{"1 2 0: 32768 32768", "2 1 0: 1"}));
    f.radiobox2checked->Click();
    EXPECT_EQ(Writes(mixer), (std::vector<std::string>{"1 2 0: 32768 32768", "2 1 0: 0"}));

    f.slMicLevel->setValue(30000);
    // The microphone slider writes the multiplexer first, with both items cleared, which also
    // deselects the "Line In" that SoundCard had selected.
    EXPECT_EQ(Writes(mixer), (std::vector<std::string>{"3 1 2: 0 0", "6 2 0: 30000 30000"}));
    f.radiobox1->Click();
    EXPECT_FALSE(f.radiobox1checked->isHidden());
    // Selecting the microphone sets only the multiplexer's second item.
    EXPECT_EQ(Writes(mixer), (std::vector<std::string>{"3 1 2: 0 1", "6 2 0: 30000 30000"}));
    f.radiobox1checked->Click();
    EXPECT_EQ(mixer.Values(3), (std::vector<std::int32_t>{0, 0})) << "no source stays selected";
}

TEST_F(RecorderPanel, WithoutAMicrophoneTheSliderActsOnTheRecordingLineItself)
{
    // Removes the microphone and gives the recording line its own volume (8) and mute (9, set).
    mixer.destinations[1].sources.pop_back();
    mixer.destinations[1].line.controls.push_back(Volume(8, {5000, 5000}));
    mixer.destinations[1].line.controls.push_back(Mute(9, 1));
    TForm1& f = Open();
    // Index 0 is the recording line itself, so the slider and the mute switch act on controls 8
    // and 9.
    EXPECT_EQ(f.MicrophoneIndex, 0);
    EXPECT_EQ(f.slMicLevel->value(), 5000);
    EXPECT_FALSE(f.radiobox1checked->isHidden());
    f.slMicLevel->setValue(6000);
    // The write keeps mute 9 at its current 1.
    EXPECT_EQ(Writes(mixer), (std::vector<std::string>{"8 2 0: 6000 6000", "9 1 0: 1"}));
}

TEST_F(RecorderPanel, AMixerWithOnlyAPlaybackLineHasNoMicrophonePart)
{
    // Removes the recording destination, leaving playback only.
    mixer.destinations.pop_back();
    TForm1& f = Open();
    EXPECT_EQ(f.ComboBox1->count(), 1);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(f.MicrophoneIndex, 0);
    EXPECT_TRUE(f.slMicLevel->isHidden());
    EXPECT_TRUE(f.radiobox1checked->isHidden());
    EXPECT_EQ(f.slVolume->value(), 40000);
    EXPECT_TRUE(ReportedErrors().isEmpty());
    EXPECT_TRUE(Writes(mixer).empty());
}

TEST_F(RecorderPanel, ThreeMixersShowTheMixerList)
{
    // The scripted service reports three mixers.
    mixer.mixers = 3;
    TForm1& f = Open();
    EXPECT_EQ(f.ComboBox3->count(), 3);
    EXPECT_FALSE(f.ComboBox3->isHidden());
    EXPECT_EQ(f.ComboBox3->pos(), QPoint(425, 180));
    f.ComboBox3->setCurrentIndex(2);
    // Choosing mixer 2 switches the mixer in use and resets the destination list to its first
    // entry.
    emit f.ComboBox3->activated(2);
    EXPECT_EQ(f.Mixer->MixerId(), 2);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
}

TEST_F(RecorderPanel, WithoutASoundServerTheErrorShowsOnceAndTheLineHandlersAreDetached)
{
    // A socket path that does not exist, so the mixer service finds no server.
    PulseMixerService absent("unix:/nonexistent/vesk/native");
    const ScopedMixerService scoped(absent);
    TForm1& f = Open();
    EXPECT_EQ(ReportedErrors(), QStringList{"No mixer present in the system !"});
    EXPECT_EQ(f.ComboBox3->count(), 0);
    EXPECT_EQ(f.ComboBox1->count(), 0);
    EXPECT_EQ(f.Mode(), rmCapturing) << "monitoring still starts";
    // Attached removes the connections it finds, so these probes come last in the test.
    EXPECT_FALSE(Attached(f.ComboBox1, &QComboBox::activated, &f));
    EXPECT_FALSE(Attached(f.ComboBox2, &QComboBox::activated, &f));
    EXPECT_FALSE(Attached(f.slMicLevel, &QSlider::valueChanged, &f));
    // The volume slider stays connected even without a mixer.
    EXPECT_TRUE(Attached(f.slVolume, &QSlider::valueChanged, &f));
}
