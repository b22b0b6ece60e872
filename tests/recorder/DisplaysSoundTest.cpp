// The recorder's overlays and mixer panel on the test sound server (./test.sh): null sink "out"
// as default output, its monitor as default input, a null source "mic" described "Microphone".
// A tone played into the server shows in the scope and in the waterfall; the panel's start-up
// leaves the server as it was, and its sliders and switches act on it. What changed is read back
// with pactl; the server is restored after every test.

#include "deaudio/TdeAudioDevice.h"
#include "platform/mixer/pulse/PulseMixerLayout.h"
#include "recorder/MainForm.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Loopback.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/SoundServer.h"
#include "tests/support/SoundServerState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace std::chrono_literals;
using testsupport::Pactl;
using testsupport::PactlMuted;
using testsupport::PactlVolumes;

std::string Trimmed(const std::string& text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

// What the panel may change on the server.
struct ServerSnapshot {
    std::string defaultSource;
    std::vector<unsigned> sinkVolumes, micVolumes, monitorVolumes;
    bool sinkMuted, micMuted, monitorMuted;

    bool operator==(const ServerSnapshot&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ServerSnapshot& s)
    {
        const auto volumes = [&out](const std::vector<unsigned>& values) -> std::ostream& {
            for (const unsigned value : values)
                out << ' ' << value;
            return out;
        };
        out << "default source " << s.defaultSource << "; sink";
        volumes(s.sinkVolumes) << (s.sinkMuted ? " muted" : "") << "; mic";
        volumes(s.micVolumes) << (s.micMuted ? " muted" : "") << "; monitor";
        return volumes(s.monitorVolumes) << (s.monitorMuted ? " muted" : "");
    }
};

ServerSnapshot Snapshot(const std::string& sink)
{
    return {Trimmed(Pactl({"get-default-source"})),
            PactlVolumes("sink", sink),
            PactlVolumes("source", "mic"),
            PactlVolumes("source", sink + ".monitor"),
            PactlMuted("sink", sink),
            PactlMuted("source", "mic"),
            PactlMuted("source", sink + ".monitor")};
}

// 48 kHz 16-bit stereo: a sine of `frequency` on both channels, the right at half the level.
QByteArray Tone(double seconds, double frequency)
{
    const int frames = int(seconds * 48000);
    QByteArray pcm(frames * 4, Qt::Uninitialized);
    auto* samples = reinterpret_cast<std::int16_t*>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        const double value = 12000 * std::sin(2 * std::numbers::pi * frequency * i / 48000);
        samples[2 * i] = std::int16_t(std::lround(value));
        samples[2 * i + 1] = std::int16_t(std::lround(value / 2));
    }
    return pcm;
}

// How closely samples follow a sine of `frequency`: the least-squares fit of a sine and cosine
// at that frequency, as the ratio of the fitted power to the residual's, in dB; and the fit's
// amplitude.
struct SineFit {
    double amplitude;
    double snrDb;
};

SineFit FitSine(std::span<const float> samples, double frequency)
{
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * frequency * double(i) / 48000;
        const double s = std::sin(phase), c = std::cos(phase);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += samples[i] * s;
        yc += samples[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double signal = 0, residual = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * frequency * double(i) / 48000;
        const double fitted = a * std::sin(phase) + b * std::cos(phase);
        signal += fitted * fitted;
        residual += (samples[i] - fitted) * (samples[i] - fitted);
    }
    return {std::hypot(a, b), 10 * std::log10(signal / std::max(residual, 1e-9))};
}

class DisplaysSound : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::SoundServerReachable());
        sink = Trimmed(Pactl({"get-default-sink"}));
        ClearAudioDevices();
        LoadAudioDevices();
        previousDirectory = QDir::currentPath();
        QDir::setCurrent(dir.File(""));
        testsupport::ReportedErrors().clear();
    }
    void TearDown() override
    {
        form.reset();
        testsupport::TakeEventErrors();
        QDir::setCurrent(previousDirectory);
        ClearAudioDevices();
    }

    TForm1& Open()
    {
        TForm1::Services services = TForm1::Services::System();
        services.programFolder = dir.File("");
        services.startProgram = [](const QString&) {};
        form = std::make_unique<TForm1>(services);
        return *form;
    }

    testsupport::SavedSoundServerState saved;
    std::string sink;
    testsupport::TestDir dir;
    QString previousDirectory;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(DisplaysSound, StartingTheWindowLeavesTheServersSourceVolumesAndMutesAsTheyWere)
{
    // Values the panel would write back if it wrote anything: an unselected microphone at 30 %.
    Pactl({"set-source-volume", "mic", "30%"});
    Pactl({"set-sink-volume", QString::fromStdString(sink), "70%"});
    const ServerSnapshot before = Snapshot(sink);
    ASSERT_NE(before.defaultSource, "mic");

    TForm1& f = Open();
    testsupport::RunEventsFor(500ms);
    EXPECT_EQ(Snapshot(sink), before);
    EXPECT_EQ(f.ComboBox2->itemText(f.MicrophoneIndex), "Microphone");
    EXPECT_TRUE(f.radiobox1checked->isHidden()) << "the microphone is not the selected source";
    EXPECT_EQ(f.slMicLevel->value(), platform::mixer::MixerVolume(before.micVolumes.front()));
    EXPECT_EQ(f.slVolume->value(), platform::mixer::MixerVolume(before.sinkVolumes.front()));
    EXPECT_TRUE(testsupport::ReportedErrors().isEmpty());
}

TEST_F(DisplaysSound, SlidersAndSwitchesActOnTheDefaultDevices)
{
    TForm1& f = Open();
    f.slVolume->setValue(32768);
    for (const unsigned volume : PactlVolumes("sink", sink))
        EXPECT_EQ(platform::mixer::MixerVolume(volume), 32768);
    EXPECT_EQ(PactlVolumes("sink", sink).size(), 2u);

    f.radiobox2->Click();
    EXPECT_TRUE(PactlMuted("sink", sink));
    f.radiobox2checked->Click();
    EXPECT_FALSE(PactlMuted("sink", sink));

    f.radiobox1->Click();
    EXPECT_EQ(Trimmed(Pactl({"get-default-source"})), "mic") << "the microphone is selected";
    EXPECT_FALSE(PactlMuted("source", "mic"));
    f.radiobox1checked->Click();
    // No input selected: the default input records nothing.
    EXPECT_TRUE(PactlMuted("source", Trimmed(Pactl({"get-default-source"}))));
    std::int32_t left, right, select;
    bool stereo, volumeDisabled, muteDisabled, selects;
    ASSERT_TRUE(f.Mixer->ReadLineState(1, f.MicrophoneIndex - 1, left, right, select, stereo,
                                       volumeDisabled, muteDisabled, selects));
    EXPECT_TRUE(selects);
    EXPECT_EQ(select, 0);
}

TEST_F(DisplaysSound, AToneShowsInTheScopeAsASineAndInTheWaterfallAtItsFrequency)
{
    constexpr double Frequency = 1500;
    TForm1& f = Open();
    testsupport::LoopbackPlayer player(Tone(12, Frequency));
    player.Start();

    f.Image1->Click();
    ASSERT_FALSE(f.SLScope2->isHidden());
    // A block that holds the tone from its first samples to its last.
    const auto loud = [&] {
        const auto data = f.SLScope2->ChannelData(0);
        const auto peak = [](std::span<const float> part) {
            return *std::max_element(part.begin(), part.end());
        };
        return data.size() == 2560 && peak(data.first(100)) > 10000 && peak(data.last(100)) > 10000;
    };
    ASSERT_TRUE(testsupport::RunEventsUntil(loud, 8s)) << "the tone reaches the scope";
    const SineFit left = FitSine(f.SLScope2->ChannelData(0), Frequency);
    const SineFit right = FitSine(f.SLScope2->ChannelData(1), Frequency);
    EXPECT_NEAR(left.amplitude, 12000, 50);
    EXPECT_NEAR(right.amplitude, 6000, 50);
    EXPECT_GT(left.snrDb, 60);
    EXPECT_GT(right.snrDb, 60);
    EXPECT_GE(f.SLScope2->YMaximum(), 12000);
    EXPECT_LT(f.SLScope2->YMaximum(), 12100);

    f.Image2->Click();
    ASSERT_FALSE(f.SLWaterfall1->isHidden());
    const int toneBin = WaterfallSpectrum::BinOf(Frequency, 48000);
    const auto toneShown = [&] {
        const auto levels = f.SLWaterfall1->LatestLevels();
        return f.SLWaterfall1->SpectrumCount() >= 3 && !levels.empty()
               && std::max_element(levels.begin(), levels.end()) - levels.begin() == toneBin;
    };
    ASSERT_TRUE(testsupport::RunEventsUntil(toneShown, 5s)) << "the tone reaches the waterfall";
    EXPECT_GT(f.SLWaterfall1->LatestLevels()[std::size_t(toneBin)], 80);
    // The newest row of the picture is hot at the tone's column and dark far from it.
    f.SLWaterfall1->repaint();
    const QImage image = f.SLWaterfall1->grab().toImage();
    const int column = int(Frequency / 24000 * image.width());
    EXPECT_GT(QColor(image.pixel(column, 0)).red(), 200);
    EXPECT_LT(QColor(image.pixel(column + 100, 0)).value(), 100);
    EXPECT_TRUE(f.ALDSAudioIn1->Enabled());
    EXPECT_EQ(f.ALDSAudioIn1->Overruns(), 0u);
}
