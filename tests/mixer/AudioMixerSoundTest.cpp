// The mixer component on a real sound server: the test server of ./test.sh (null sink "out" as
// default output, its monitor as default input, a null source "Microphone"), as the recorder's
// mixer panel uses it. What the component writes is checked with pactl, the server's own client;
// the server is restored after every test.

#include "mixer/TAudioMixer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SoundServer.h"
#include "tests/support/SoundServerState.h"

#include <gtest/gtest.h>

#include <QThread>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::Pactl;
using testsupport::PactlMuted;
using testsupport::PactlVolumes;

// Destination positions in the mixer's tree as the test server presents them: the null sink first,
// then the recording destination.
constexpr std::int32_t Playback = 0;
constexpr std::int32_t Recording = 1;

// Mirrors ReadLineState's out parameters. The starting values are the "nothing found" ones, so a
// field the call leaves unset shows up in the comparisons.
struct LineState {
    std::int32_t left = -1, right = -1, muteOrSelect = -1;
    bool isStereo = false, volumeDisabled = true, muteDisabled = true, selectsSource = false;
};

class AudioMixerSound : public testing::Test {
protected:
    void SetUp() override
    {
        // If the server cannot be reached, each test stops here instead of failing later on mixer
        // calls.
        ASSERT_TRUE(testsupport::SoundServerReachable());
        // The member mixer is built before SetUp and has already opened mixer 0.
        ASSERT_EQ(mixer.MixerId(), 0);
    }

    LineState Read(std::int32_t destination, std::int32_t source)
    {
        LineState s;
        // EXPECT rather than ASSERT: a failed read is reported, but the state is still returned
        // for the test's own checks.
        EXPECT_TRUE(mixer.ReadLineState(destination, source, s.left, s.right, s.muteOrSelect,
                                        s.isStereo, s.volumeDisabled, s.muteDisabled,
                                        s.selectsSource));
        return s;
    }
    // The index of the recording source line with this name, -1 when there is none (the mixer
    // panel looks for the microphone by name).
    std::int32_t SourceIndex(const std::string& name)
    {
        // The recording destination's connections are its source lines. A position i in this list
        // is what WriteLineState and ReadLineState take as the source argument.
        const TMixerConnections& sources = mixer.Destinations().Items(Recording)->Connections();
        for (std::int32_t i = 0; i < sources.Count(); ++i)
            if (sources.Items(i)->Line().name == name)
                return i;
        return -1;
    }
    // pactl's output keeps its trailing newline, hence the "mic\n" comparisons.
    static std::string DefaultSource() { return Pactl({"get-default-source"}); }

    // Declared before the mixer, so it is constructed first and destroyed last: the mixer closes
    // before the server state, loaded modules included, is restored.
    testsupport::SavedSoundServerState saved;
    TAudioMixer mixer{nullptr};
};

}  // namespace

TEST_F(AudioMixerSound, TheServerIsMixerZeroWithItsOutputAndItsInputs)
{
    EXPECT_EQ(mixer.MixerCount(), 1);
    EXPECT_EQ(mixer.Manufacturer(), "0 = Unknown");
    EXPECT_EQ(mixer.ProductName(), "pulseaudio");
    // Only the high byte of the driver version is compared.
    EXPECT_EQ(mixer.DriverVersion() >> 8, 16u);
    EXPECT_EQ(mixer.NumberOfLine(), 2);
    ASSERT_EQ(mixer.Destinations().Count(), 2);
    EXPECT_STREQ(mixer.Destinations().Items(Playback)->Line().name, "Null Output");
    EXPECT_EQ(mixer.Destinations().Items(Playback)->Connections().Count(), 0);
    EXPECT_EQ(mixer.Destinations().Items(Recording)->Connections().Count(), 1);
    EXPECT_EQ(SourceIndex("Microphone"), 0);

    const LineState playback = Read(Playback, -1);
    EXPECT_TRUE(playback.isStereo);
    EXPECT_FALSE(playback.volumeDisabled);
    EXPECT_FALSE(playback.muteDisabled);
    EXPECT_FALSE(playback.selectsSource);
}

TEST_F(AudioMixerSound, PlaybackVolumeIsWrittenAndReadOnBothChannels)
{
    // 32768 on the component's scale becomes 32769 on the server's. This fits a mapping of 0–65535
    // onto 0–65536 with rounding (32768 × 65536 / 65535 ≈ 32768.5), and the value reads back as
    // 32768.
    ASSERT_TRUE(mixer.WriteLineState(Playback, -1, 32768, 32768, -1));
    LineState s = Read(Playback, -1);
    EXPECT_EQ(s.left, 32768);
    EXPECT_EQ(s.right, 32768);
    EXPECT_EQ(PactlVolumes("sink", "out"), (std::vector<unsigned>{32769, 32769})) << "50 %";

    ASSERT_TRUE(mixer.WriteLineState(Playback, -1, 10000, 40000, -1));
    s = Read(Playback, -1);
    EXPECT_EQ(s.left, 10000);
    EXPECT_EQ(s.right, 40000);

    ASSERT_TRUE(mixer.WriteLineState(Playback, -1, 20000, -1, -1));
    s = Read(Playback, -1);
    EXPECT_EQ(s.left, 20000);
    EXPECT_EQ(s.right, 20000) << "RightVolume -1 writes the left value to both";

    // The state is changed behind the component's back through pactl, so the all -1 write below
    // can be seen to leave it untouched.
    Pactl({"set-sink-volume", "out", "50000", "60000"});
    Pactl({"set-sink-mute", "out", "1"});
    ASSERT_TRUE(mixer.WriteLineState(Playback, -1, -1, -1, -1));
    EXPECT_EQ(PactlVolumes("sink", "out"), (std::vector<unsigned>{50000, 60000}));
    EXPECT_TRUE(PactlMuted("sink", "out")) << "-1 everywhere writes nothing";
}

TEST_F(AudioMixerSound, PlaybackMuteIsWrittenAndRead)
{
    ASSERT_TRUE(mixer.WriteLineState(Playback, -1, -1, -1, 1));
    EXPECT_EQ(Read(Playback, -1).muteOrSelect, 1);
    EXPECT_TRUE(PactlMuted("sink", "out"));
    ASSERT_TRUE(mixer.WriteLineState(Playback, -1, -1, -1, 0));
    EXPECT_EQ(Read(Playback, -1).muteOrSelect, 0);
    EXPECT_FALSE(PactlMuted("sink", "out"));
}

TEST_F(AudioMixerSound, SelectingAnInputMakesItTheDefaultAloneAndDeselectingMutesIt)
{
    // A second input, so that there is another item to stay deselected.
    saved.LoadModule("module-null-source", {"source_name=vesk_line", "description=Line"});
    // Reopening rebuilds the tree, which the module loaded above needs before SourceIndex can find
    // "Line".
    mixer.SetMixerId(0);
    const std::int32_t microphone = SourceIndex("Microphone");
    const std::int32_t line = SourceIndex("Line");
    ASSERT_NE(microphone, -1);
    ASSERT_NE(line, -1);
    // At start the default source is the sink's monitor, so no source line reads as selected.
    EXPECT_EQ(Read(Recording, microphone).muteOrSelect, 0) << "the monitor records at start";

    // The microphone's source is muted first so that the unmute done by selecting it can be
    // observed.
    Pactl({"set-source-mute", "mic", "1"});
    ASSERT_TRUE(mixer.WriteLineState(Recording, microphone, 30000, -1, 1));
    EXPECT_EQ(DefaultSource(), "mic\n");
    EXPECT_FALSE(PactlMuted("source", "mic")) << "selecting unmutes";
    LineState s = Read(Recording, microphone);
    EXPECT_TRUE(s.selectsSource);
    EXPECT_EQ(s.muteOrSelect, 1);
    EXPECT_EQ(s.left, 30000);
    EXPECT_EQ(s.right, 30000);
    EXPECT_EQ(Read(Recording, line).muteOrSelect, 0);

    // Selection is exclusive: moving the default source to the line leaves the microphone reading
    // 0.
    ASSERT_TRUE(mixer.WriteLineState(Recording, line, -1, -1, 1));
    EXPECT_EQ(DefaultSource(), "vesk_line\n");
    EXPECT_EQ(Read(Recording, microphone).muteOrSelect, 0);
    EXPECT_EQ(Read(Recording, line).muteOrSelect, 1);

    // Deselecting the selected source leaves no default to move to, so the source is muted
    // instead; its volume of 65536, the server's full scale, is not changed.
    ASSERT_TRUE(mixer.WriteLineState(Recording, line, -1, -1, 0));
    EXPECT_TRUE(PactlMuted("source", "vesk_line")) << "no input records sound";
    EXPECT_EQ(Read(Recording, microphone).muteOrSelect, 0);
    EXPECT_EQ(Read(Recording, line).muteOrSelect, 0);
    EXPECT_EQ(PactlVolumes("source", "vesk_line"), (std::vector<unsigned>{65536, 65536}))
        << "the volume stays as it was";
}

TEST_F(AudioMixerSound, ChangesReachTheEventsOnTheCreatingThread)
{
    std::vector<std::uint32_t> controls;
    std::vector<std::uint32_t> lines;
    // The sender check and the thread check show that the server's reports are delivered through
    // the event loop of the thread that created the mixer.
    mixer.SetOnControlChange([&](QObject* sender, platform::mixer::MixerHandle, std::uint32_t id) {
        EXPECT_EQ(sender, &mixer);
        EXPECT_EQ(QThread::currentThread(), mixer.thread());
        controls.push_back(id);
    });
    mixer.SetOnLineChange(
        [&](QObject*, platform::mixer::MixerHandle, std::uint32_t id) { lines.push_back(id); });
    // The first control of the playback destination is its volume, and that id is the one the
    // change report must carry.
    const std::uint32_t volume =
        mixer.Destinations().Items(Playback)->Controls().Items(0)->controlId;
    const std::uint32_t recording = mixer.Destinations().Items(Recording)->Line().lineId;

    Pactl({"set-sink-volume", "out", "40000", "40000"});
    // Reports arrive asynchronously, so events are pumped until the handler has run or three
    // seconds pass.
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return !controls.empty(); }, 3s));
    EXPECT_EQ(controls, std::vector<std::uint32_t>{volume});
    // A new source is reported as a change of the recording destination's line, under the
    // destination's id and not the new source's.
    saved.LoadModule("module-null-source", {"source_name=vesk_line", "description=Line"});
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return !lines.empty(); }, 3s));
    EXPECT_EQ(lines, std::vector<std::uint32_t>{recording});
}
