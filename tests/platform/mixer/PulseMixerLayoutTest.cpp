// How a state of the sound server appears as a mixer: the layout of lines and controls, the
// volume scale, the multiplexer's reading and writing, and the changes reported between states.

#include "platform/mixer/pulse/PulseMixerLayout.h"
#include "platform/system/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform::mixer;
namespace mmresult = platform::mmresult;
using Kind = Notification::Kind;

// These tests build PulseMixerState values by hand, lay them out as a mixer with PulseMixerLayout,
// and check the result without a server. TestState is the baseline: one sink and two inputs.
// Device fills one server device with a volume per channel. The tests read caps, lines, controls
// and values from the layout. They check that PlanWrite turns mixer writes into ServerChange
// lists. They check that ChangesBetween compares a fresh TestState with a modified copy and yields
// the notifications in order.
PulseVolumeDevice Device(std::uint32_t index, std::string name, std::string description,
                         std::vector<pa_volume_t> volumes, bool muted = false)
{
    PulseVolumeDevice device;
    device.index = index;
    device.name = std::move(name);
    device.description = std::move(description);
    // The channel count is the length of the volume list. Slots past it are left at their
    // defaults.
    device.volume.channels = static_cast<std::uint8_t>(volumes.size());
    for (std::size_t i = 0; i < volumes.size(); ++i)
        device.volume.values[i] = volumes[i];
    device.muted = muted;
    return device;
}

// A server like the test server, with a second input: sink "out", inputs "mic" (index 1) and
// "line" (index 7), default input "mic".
PulseMixerState TestState()
{
    PulseMixerState state;
    state.server.name = "pulseaudio";
    state.server.version = "16.1";
    state.server.defaultSinkName = "out";
    state.server.defaultSourceName = "mic";
    state.defaultSink = Device(0, "out", "Null Output", {PA_VOLUME_NORM, PA_VOLUME_NORM / 2});
    state.inputs = {Device(1, "mic", "Microphone", {PA_VOLUME_NORM, PA_VOLUME_NORM}),
                    Device(7, "line", "Line In", {PA_VOLUME_NORM})};
    return state;
}

std::string Name(const char* field, std::size_t size)
{
    // strnlen stops at the field's size, so a name that fills the whole field without a terminator
    // still reads safely.
    return std::string(field, strnlen(field, size));
}

ControlDetails MuxDetails(const PulseMixerState& state)
{
    // The mux is read with one uniform channel and one item per input. The item count must match
    // the state's current inputs, as the last PlanWrite check shows.
    return {RecordingMuxId, 1, static_cast<std::uint32_t>(state.inputs.size())};
}

}  // namespace

TEST(PulseMixerVolume, MapsTheServersZeroToHundredPercentOntoTheMixersRangeAndBack)
{
    // MixerVolume scales 0..PA_VOLUME_NORM onto 0..65535 and clamps anything above the norm to
    // 65535.
    EXPECT_EQ(MixerVolume(PA_VOLUME_MUTED), 0);
    EXPECT_EQ(MixerVolume(PA_VOLUME_NORM / 2), 32768);
    EXPECT_EQ(MixerVolume(PA_VOLUME_NORM), 65535);
    EXPECT_EQ(MixerVolume(PA_VOLUME_NORM * 3 / 2), 65535) << "above 100 % reads full scale";
    EXPECT_EQ(ServerVolume(0), PA_VOLUME_MUTED);
    EXPECT_EQ(ServerVolume(65535), PA_VOLUME_NORM);
    // Every mixer value survives a trip to the server and back. ServerVolume rounds, so 32768
    // becomes 32769 on the server, but MixerVolume brings it back to 32768.
    for (std::int32_t volume = 0; volume <= 65535; ++volume)
        ASSERT_EQ(MixerVolume(ServerVolume(volume)), volume);
}

TEST(PulseMixerLayout, ShowsThePlaybackAndRecordingDestinationsWithTheirLinesAndControls)
{
    const PulseMixerState state = TestState();
    const PulseMixerLayout layout(state);

    MixerCaps caps{};
    layout.Caps(caps);
    EXPECT_EQ(caps.manufacturerId, 0);
    EXPECT_EQ(caps.productId, 0);
    // The version "16.1" is packed as major in the high byte and minor in the low byte: 0x10 and
    // 0x01.
    EXPECT_EQ(caps.driverVersion, 0x1001u);
    EXPECT_EQ(Name(caps.productName, sizeof caps.productName), "pulseaudio");
    // There are two destinations, playback from the default sink and recording.
    EXPECT_EQ(caps.destinations, 2u);

    MixerLine line{};
    ASSERT_EQ(layout.DestinationLine(0, line), mmresult::NoError);
    EXPECT_EQ(Name(line.name, sizeof line.name), "Null Output");
    EXPECT_EQ(line.lineId, PlaybackLineId);
    EXPECT_EQ(line.channels, 2u);
    // Playback has no source lines. Only recording has connections.
    EXPECT_EQ(line.connections, 0u);
    EXPECT_EQ(line.controls, 2u);
    MixerControl playback[2];
    ASSERT_EQ(layout.LineControls(PlaybackLineId, playback), mmresult::NoError);
    EXPECT_EQ(playback[0].controlType, ControlVolume);
    EXPECT_EQ(playback[0].flags, 0u) << "one value per channel";
    EXPECT_EQ(playback[1].controlType, ControlMute);
    EXPECT_EQ(playback[1].flags, ControlUniform);

    // Destination 1 is recording. Its name is fixed, not taken from any device.
    ASSERT_EQ(layout.DestinationLine(1, line), mmresult::NoError);
    EXPECT_EQ(Name(line.name, sizeof line.name), "Recording");
    // There is one connection per input, and both inputs count.
    EXPECT_EQ(line.connections, 2u);
    EXPECT_EQ(line.controls, 1u);
    MixerControl mux[1];
    ASSERT_EQ(layout.LineControls(RecordingLineId, mux), mmresult::NoError);
    EXPECT_EQ(mux[0].controlType, ControlMux);
    EXPECT_EQ(mux[0].flags, ControlUniform | ControlMultiple);
    EXPECT_EQ(mux[0].multipleItems, 2u);

    // Source 1 of destination 1 is the second input. Its line id is the server index 7, not its
    // position.
    ASSERT_EQ(layout.SourceLine(1, 1, line), mmresult::NoError);
    EXPECT_EQ(Name(line.name, sizeof line.name), "Line In");
    EXPECT_EQ(line.source, 1u);
    EXPECT_EQ(line.lineId, 7u);
    EXPECT_EQ(line.channels, 1u);
    MixerControl input[2];
    ASSERT_EQ(layout.LineControls(7, input), mmresult::NoError);
    EXPECT_EQ(input[0].controlType, ControlVolume);
    EXPECT_EQ(input[1].controlType, ControlMute);

    EXPECT_EQ(layout.DestinationLine(2, line), mmresult::MixerInvalidLine);
    EXPECT_EQ(layout.SourceLine(1, 2, line), mmresult::MixerInvalidLine);
    // Destination 0 has no sources, so any source index fails.
    EXPECT_EQ(layout.SourceLine(0, 0, line), mmresult::MixerInvalidLine);
    EXPECT_EQ(layout.LineControls(99, input), mmresult::MixerInvalidLine);
    // The array must hold exactly as many controls as the line has. Two are passed for recording's
    // single control.
    EXPECT_EQ(layout.LineControls(RecordingLineId, input), mmresult::InvalidParam)
        << "exactly the line's number of controls";
}

TEST(PulseMixerLayout, ReadsVolumesPerChannelMuteAndWhichInputRecords)
{
    PulseMixerState state = TestState();
    const PulseMixerLayout layout(state);
    std::int32_t two[2];
    // The details hold the control id, the channel count and the item count.
    ASSERT_EQ(layout.Values({PlaybackVolumeId, 2, 0}, two), mmresult::NoError);
    EXPECT_EQ(two[0], 65535);
    // The second channel is PA_VOLUME_NORM / 2, which reads as 32768.
    EXPECT_EQ(two[1], 32768);
    std::int32_t one[1];
    ASSERT_EQ(layout.Values({PlaybackVolumeId, 1, 0}, one), mmresult::NoError);
    EXPECT_EQ(one[0], 65535) << "as one value: the loudest channel";
    ASSERT_EQ(layout.Values({PlaybackMuteId, 1, 0}, one), mmresult::NoError);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(layout.Values({PlaybackMuteId, 2, 0}, two), mmresult::InvalidParam)
        << "mute is uniform";

    ASSERT_EQ(layout.Values(MuxDetails(state), two), mmresult::NoError);
    // There is one value per input, and 1 marks the default source "mic".
    EXPECT_EQ(std::vector(two, two + 2), (std::vector<std::int32_t>{1, 0}));
    ListText texts[2];
    ASSERT_EQ(layout.ListTexts(MuxDetails(state), texts), mmresult::NoError);
    // param1 carries each input's server index: 1 for "mic" and 7 for "line".
    EXPECT_EQ(texts[0].param1, 1u);
    EXPECT_EQ(Name(texts[0].name, sizeof texts[0].name), "Microphone");
    EXPECT_EQ(texts[1].param1, 7u);

    // The layout reads the state it was built on when asked, so later edits to state show up.
    state.inputs[0].muted = true;
    ASSERT_EQ(layout.Values(MuxDetails(state), two), mmresult::NoError);
    EXPECT_EQ(std::vector(two, two + 2), (std::vector<std::int32_t>{0, 0}))
        << "a muted default input records nothing";
    // A default source that is none of the inputs, here the sink's monitor, leaves every item at
    // 0.
    state.server.defaultSourceName = "out.monitor";
    state.inputs[0].muted = false;
    ASSERT_EQ(layout.Values(MuxDetails(state), two), mmresult::NoError);
    EXPECT_EQ(std::vector(two, two + 2), (std::vector<std::int32_t>{0, 0}));

    // Neither id names a control of any line. The second is two past the last input's volume id.
    EXPECT_EQ(layout.Values({3, 1, 0}, one), mmresult::MixerInvalidControl);
    EXPECT_EQ(layout.Values({InputVolumeId(state.inputs[1]) + 2, 1, 0}, one),
              mmresult::MixerInvalidControl);
}

TEST(PulseMixerLayout, PlansWritesOfVolumeMuteAndSelection)
{
    using Change = ServerChange::Kind;
    const PulseMixerState state = TestState();
    const PulseMixerLayout layout(state);
    std::vector<ServerChange> changes;

    const std::int32_t stereo[] = {32768, 65535};
    // Each PlanWrite replaces the contents of changes rather than appending, as each check
    // compares a single plan.
    ASSERT_EQ(layout.PlanWrite({PlaybackVolumeId, 2, 0}, stereo, changes), mmresult::NoError);
    ServerChange volume{Change::SinkVolume, "out"};
    // Channel 0 goes to ServerVolume(32768), and channel 1, written as 65535, goes to
    // PA_VOLUME_NORM.
    pa_cvolume_set(&volume.volume, 2, PA_VOLUME_NORM);
    volume.volume.values[0] = ServerVolume(32768);
    EXPECT_EQ(changes, std::vector{volume});

    const std::int32_t whole[] = {65535};
    ASSERT_EQ(layout.PlanWrite({InputVolumeId(state.inputs[0]), 1, 0}, whole, changes),
              mmresult::NoError);
    ServerChange inputVolume{Change::SourceVolume, "mic"};
    pa_cvolume_set(&inputVolume.volume, 2, PA_VOLUME_NORM);
    EXPECT_EQ(changes, std::vector{inputVolume}) << "one value sets every channel";

    const std::int32_t tooLoud[] = {65536, 0};
    // 65536 is one past the mixer's top of 65535, so the whole write is refused.
    EXPECT_EQ(layout.PlanWrite({PlaybackVolumeId, 2, 0}, tooLoud, changes),
              mmresult::MixerInvalidValue);

    const std::int32_t on[] = {1};
    ASSERT_EQ(layout.PlanWrite({InputMuteId(state.inputs[1]), 1, 0}, on, changes),
              mmresult::NoError);
    ServerChange mute{Change::SourceMute, "line"};
    mute.mute = true;
    EXPECT_EQ(changes, std::vector{mute});

    const std::int32_t second[] = {0, 1};
    ASSERT_EQ(layout.PlanWrite(MuxDetails(state), second, changes), mmresult::NoError);
    // The order is part of the plan: first make "line" the default, then unmute it.
    EXPECT_EQ(changes, (std::vector<ServerChange>{{Change::DefaultSource, "line"},
                                                  {Change::SourceMute, "line"}}))
        << "selecting makes the input the default and unmutes it";

    const std::int32_t none[] = {0, 0};
    ASSERT_EQ(layout.PlanWrite(MuxDetails(state), none, changes), mmresult::NoError);
    ServerChange muteDefault{Change::SourceMute, "mic"};
    muteDefault.mute = true;
    // Clearing the selection keeps "mic" as the default and mutes it instead.
    EXPECT_EQ(changes, std::vector{muteDefault}) << "no selection mutes the default input";

    const std::int32_t both[] = {1, 1};
    EXPECT_EQ(layout.PlanWrite(MuxDetails(state), both, changes), mmresult::MixerInvalidValue);
    // Three items were given while the state has two inputs.
    EXPECT_EQ(layout.PlanWrite({RecordingMuxId, 1, 3}, std::vector<std::int32_t>(3), changes),
              mmresult::InvalidParam)
        << "the item count of another moment";
}

TEST(PulseMixerLayout, ReportsWhatChangedBetweenTwoStates)
{
    // Each case edits a fresh TestState and lists the notifications expected, in order.
    struct Case {
        const char* what;
        void (*change)(PulseMixerState&);
        std::vector<MixerChange> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](PulseMixerState&) {}, {}},
        {"playback volume",
         [](PulseMixerState& s) { s.defaultSink->volume.values[1] = PA_VOLUME_NORM; },
         {{Kind::ControlChange, PlaybackVolumeId}}},
        {"playback mute",
         [](PulseMixerState& s) { s.defaultSink->muted = true; },
         {{Kind::ControlChange, PlaybackMuteId}}},
        {"another default output",
         [](PulseMixerState& s) {
             // A different sink is reported as a change of the whole playback line, even with the
             // same volumes.
             s.defaultSink = Device(3, "hdmi", "HDMI", {PA_VOLUME_NORM, PA_VOLUME_NORM / 2});
         },
         {{Kind::LineChange, PlaybackLineId}}},
        {"input volume",
         [](PulseMixerState& s) { s.inputs[1].volume.values[0] = 0; },
         {{Kind::ControlChange, InputVolumeId(TestState().inputs[1])}}},
        {"input mute of the default input",
         [](PulseMixerState& s) { s.inputs[0].muted = true; },
         {{Kind::ControlChange, InputMuteId(TestState().inputs[0])},
          {Kind::ControlChange, RecordingMuxId}}},
        {"another default input",
         [](PulseMixerState& s) { s.server.defaultSourceName = "line"; },
         {{Kind::ControlChange, RecordingMuxId}}},
        {"input renamed",
         [](PulseMixerState& s) { s.inputs[1].description = "Line"; },
         {{Kind::LineChange, 7}}},
        {"input added",
         [](PulseMixerState& s) {
             s.inputs.push_back(Device(9, "usb", "USB", {0, 0}));
         },
         {{Kind::LineChange, RecordingLineId}, {Kind::ControlChange, RecordingMuxId}}},
    };
    for (const Case& c : cases) {
        PulseMixerState after = TestState();
        c.change(after);
        EXPECT_EQ(PulseMixerLayout::ChangesBetween(TestState(), after), c.expected) << c.what;
    }
}
