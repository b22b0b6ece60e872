// The mixer component on a scripted mixer service: opening, the tree, ReadLineState and
// WriteLineState with their -1 conventions, and change events; and on a sound server that cannot
// be reached.

#include "mixer/TAudioMixer.h"
#include "platform/mixer/pulse/PulseMixerService.h"
#include "platform/system/ResultCodes.h"
#include "tests/support/ScriptedMixerService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform::mixer;
namespace mmresult = platform::mmresult;
using Scripted = testsupport::ScriptedMixerService;

// Value-initialised, so every field not set here is zero.
MixerLine LineRecord(std::uint32_t lineId, std::uint32_t channels, const char* name)
{
    MixerLine line{};
    line.lineId = lineId;
    line.channels = channels;
    std::strncpy(line.name, name, sizeof line.name);
    return line;
}

Scripted::Control Volume(std::uint32_t id, std::vector<std::int32_t> values,
                         std::uint32_t flags = 0)
{
    // Volumes default to non-uniform: values must hold one entry per channel of the line.
    return {{id, ControlVolume, flags, 0}, std::move(values), {}};
}

// Mutes default to uniform: a single value covers every channel.
Scripted::Control Mute(std::uint32_t id, std::int32_t value, std::uint32_t flags = ControlUniform)
{
    return {{id, ControlMute, flags, 0}, {value}, {}};
}

// A uniform multiplexer with one item per line id.
Scripted::Control Mux(std::uint32_t id, std::vector<std::uint32_t> lines,
                      std::vector<std::int32_t> values)
{
    // The item count is the number of lines. values holds one select flag per item, where 1 means
    // selected. Each text entry ties an item to a line id, and that is how the component finds the
    // item for a source.
    Scripted::Control mux{{id, ControlMux, ControlUniform | ControlMultiple,
                           static_cast<std::uint32_t>(lines.size())},
                          std::move(values),
                          {}};
    for (const std::uint32_t line : lines)
        mux.texts.push_back({line, 0, {}});
    return mux;
}

// A sound card as such mixers look: playback "Speakers" (line 100) with a stereo volume (1) and a
// mute (2); recording (line 200) with a multiplexer (3) over "Microphone" (line 201: a uniform
// volume 4 and a mute 5) and "Line In" (line 202: volume 6, mute 7). The microphone is selected.
struct SoundCard : testing::Test {
    SoundCard()
    {
        // Manufacturer 7 has no name in the component, which shows up as "7 = Unknown" below.
        service.caps.manufacturerId = 7;
        service.caps.productId = 42;
        service.caps.driverVersion = 0x0510;
        std::strcpy(service.caps.productName, "Test Mixer");
        // Each entry is a destination line with its controls, followed by its source lines. The
        // recording destination's only control is the multiplexer, so it has no volume or mute of
        // its own.
        service.destinations = {
            {{LineRecord(100, 2, "Speakers"), {Volume(1, {40000, 30000}), Mute(2, 0)}}, {}},
            {{LineRecord(200, 2, "Recording"), {Mux(3, {201, 202}, {1, 0})}},
             {{LineRecord(201, 1, "Microphone"), {Volume(4, {20000}, ControlUniform), Mute(5, 0)}},
              {LineRecord(202, 2, "Line In"), {Volume(6, {100, 200}), Mute(7, 1)}}}},
        };
    }

    // The value writes the service saw since the last call.
    std::vector<std::string> TakeWrites()
    {
        // Keeps only the SetControlValues calls, without their prefix, leaving "id channels items:
        // values", e.g. "3 1 2: 1 0" for the two-item uniform multiplexer. The whole log is
        // cleared, so the next call starts fresh.
        std::vector<std::string> writes;
        for (const std::string& call : service.log)
            if (call.starts_with("SetControlValues"))
                writes.push_back(call.substr(std::strlen("SetControlValues ")));
        service.log.clear();
        return writes;
    }

    Scripted service;
    // Declared after service, so it is destroyed first and never outlives the service it installs.
    ScopedMixerService scoped{service};
};

// Holds the result together with every out parameter, so a whole ReadLineState call is checked by
// one EXPECT_EQ.
struct LineState {
    bool result;
    std::int32_t left, right, muteOrSelect;
    bool isStereo, volumeDisabled, muteDisabled, selectsSource;

    bool operator==(const LineState&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const LineState& s)
    {
        return out << (s.result ? "true" : "false") << " L " << s.left << " R " << s.right
                   << " mute/select " << s.muteOrSelect << " stereo " << s.isStereo
                   << " volume disabled " << s.volumeDisabled << " mute disabled " << s.muteDisabled
                   << " selects " << s.selectsSource;
    }
};

LineState Read(TAudioMixer& mixer, std::int32_t destination, std::int32_t source)
{
    // Outputs start away from their start values, to see that every one is set.
    LineState s{false, 7, 7, 7, true, false, false, true};
    s.result = mixer.ReadLineState(destination, source, s.left, s.right, s.muteOrSelect, s.isStereo,
                                   s.volumeDisabled, s.muteDisabled, s.selectsSource);
    return s;
}

// What ReadLineState reports when it finds nothing.
constexpr LineState Nothing{false, -1, -1, -1, false, true, true, false};
// Nothing is the answer when there is no mixer or no such destination. NothingFound has the same
// values but a true result, for a destination that exists while its source or its controls do not.
constexpr LineState NothingFound{true, -1, -1, -1, false, true, true, false};

// Flattens the tree into line names, destinations first and each one's sources indented by two
// spaces, so the shape of the tree is compared in one step.
std::vector<std::string> Names(const TAudioMixer& mixer)
{
    std::vector<std::string> names;
    for (std::int32_t d = 0; d < mixer.Destinations().Count(); ++d) {
        const TMixerDestination& destination = *mixer.Destinations().Items(d);
        names.push_back(destination.Line().name);
        for (std::int32_t s = 0; s < destination.Connections().Count(); ++s)
            names.push_back(std::string("  ") + destination.Connections().Items(s)->Line().name);
    }
    return names;
}

}  // namespace

TEST_F(SoundCard, WithoutMixersTheComponentStaysClosedAndAnswersFalse)
{
    // With no mixers, construction opens nothing, reads answer Nothing and writes fail.
    // SetMixerId(0) is out of range and ignored, and the empty log shows that no logged service
    // call was made.
    service.mixers = 0;
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(mixer.MixerCount(), 0);
    EXPECT_EQ(mixer.MixerId(), -1);
    EXPECT_EQ(mixer.Destinations().Count(), 0);
    EXPECT_EQ(Read(mixer, 0, -1), Nothing);
    EXPECT_FALSE(mixer.WriteLineState(0, -1, 100, 100, 0));
    mixer.SetMixerId(0);
    EXPECT_EQ(mixer.MixerId(), -1);
    EXPECT_TRUE(service.log.empty());
}

TEST_F(SoundCard, OpensWithNotificationsTwiceThenWithout)
{
    struct Case {
        int failures;
        std::vector<std::string> opens;
        std::int32_t mixerId;
    };
    // Open with window notifications is tried twice, then once without them. For example, two
    // failures lead to a third "Open 0" that succeeds, while three failures leave the mixer closed
    // with id -1 and an empty tree.
    const std::vector<Case> cases = {
        {0, {"Open 0 window"}, 0},
        {1, {"Open 0 window", "Open 0 window"}, 0},
        {2, {"Open 0 window", "Open 0 window", "Open 0"}, 0},
        {3, {"Open 0 window", "Open 0 window", "Open 0"}, -1},
    };
    for (const Case& c : cases) {
        service.log.clear();
        // Makes the next c.failures Open calls fail with the Allocated code.
        service.FailNext("Open", mmresult::Allocated, c.failures);
        TAudioMixer mixer(nullptr);
        std::vector<std::string> opens;
        for (const std::string& call : service.log)
            if (call.starts_with("Open"))
                opens.push_back(call);
        EXPECT_EQ(opens, c.opens) << c.failures << " failures";
        EXPECT_EQ(mixer.MixerId(), c.mixerId) << c.failures << " failures";
        EXPECT_EQ(mixer.Destinations().Count(), c.mixerId == 0 ? 2 : 0);
    }
}

TEST_F(SoundCard, OpeningReadsTheCapabilitiesAndBuildsTheTreeOnce)
{
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(mixer.MixerCount(), 1);
    EXPECT_EQ(mixer.MixerId(), 0);
    EXPECT_EQ(mixer.Manufacturer(), "7 = Unknown");
    EXPECT_EQ(mixer.ProductName(), "Test Mixer");
    EXPECT_EQ(mixer.ProductId(), 42);
    EXPECT_EQ(mixer.DriverVersion(), 0x0510u);
    EXPECT_EQ(mixer.NumberOfLine(), 2);
    EXPECT_EQ(Names(mixer),
              (std::vector<std::string>{"Speakers", "Recording", "  Microphone", "  Line In"}));
    // A destination's sources are read before its controls.
    EXPECT_EQ(service.log,
              (std::vector<std::string>{
                  "Open 0 window", "GetDevCaps 0", "GetDestinationLine 0", "GetLineControls 100",
                  "GetDestinationLine 1", "GetSourceLine 1 0", "GetLineControls 201",
                  "GetSourceLine 1 1", "GetLineControls 202", "GetLineControls 200"}));
    const TMixerControls& controls = mixer.Destinations().Items(0)->Controls();
    ASSERT_EQ(controls.Count(), 2);
    EXPECT_EQ(controls.Items(0)->controlId, 1u);
    // Out-of-range positions, above or below, give nullptr rather than throwing.
    EXPECT_EQ(controls.Items(2), nullptr);
    EXPECT_EQ(controls.Items(-1), nullptr);

    // The capabilities are changed after opening. The two logged reads show that the tree and
    // capabilities are not re-read, and a new component picks up id 1, which maps to a named
    // manufacturer instead of "Unknown".
    service.caps.manufacturerId = 1;
    service.log.clear();
    Read(mixer, 0, -1);
    EXPECT_EQ(service.log.size(), 2u) << "reading the state does not rebuild the tree";
    TAudioMixer other(nullptr);
    EXPECT_EQ(other.Manufacturer(), "Microsoft");
}

TEST_F(SoundCard, LinesAndControlsThatCannotBeReadAreLeftOut)
{
    // Only the first call of each kind fails. That drops the Speakers destination, the Microphone
    // source and the Line In's controls, so Recording becomes destination 0 with Line In as its
    // only source.
    service.FailNext("GetDestinationLine", mmresult::Error);
    service.FailNext("GetSourceLine", mmresult::Error);
    service.FailNext("GetLineControls", mmresult::Error);  // the Line In's, the first asked for
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(Names(mixer), (std::vector<std::string>{"Recording", "  Line In"}));
    const TMixerDestination& recording = *mixer.Destinations().Items(0);
    EXPECT_EQ(recording.Connections().Items(0)->Controls().Count(), 0);
    EXPECT_EQ(recording.Controls().Count(), 1);
    // Line In has no controls, so its volume is -1 and disabled, but the multiplexer still reports
    // its item as not selected (0).
    EXPECT_EQ(Read(mixer, 0, 0), (LineState{true, -1, -1, 0, false, true, false, true}))
        << "positions in the tree, not the mixer's indexes";
    // Destination 1 existed on the card but not in the tree, so it is not found.
    EXPECT_EQ(Read(mixer, 1, -1), Nothing);
}

TEST_F(SoundCard, SettingMixerIdReopensAndRebuildsForAValidNumberOnly)
{
    service.mixers = 2;
    TAudioMixer mixer(nullptr);
    service.log.clear();
    // 2 is past the last mixer and -1 is below the first. Both are ignored without a service call,
    // and the open mixer stays.
    mixer.SetMixerId(2);
    mixer.SetMixerId(-1);
    EXPECT_TRUE(service.log.empty());
    EXPECT_EQ(mixer.MixerId(), 0);

    // With the last destination gone, a rebuilt tree shows only Speakers; this proves that
    // SetMixerId rebuilds rather than keeping the old tree.
    service.destinations.pop_back();
    mixer.SetMixerId(1);
    EXPECT_EQ(mixer.MixerId(), 1);
    ASSERT_GE(service.log.size(), 2u);
    EXPECT_EQ(service.log[0], "Close");
    EXPECT_EQ(service.log[1], "Open 1 window");
    EXPECT_EQ(Names(mixer), std::vector<std::string>{"Speakers"});

    // Three failures use up both windowed attempts and the plain one. The mixer ends closed with
    // an empty tree, while the capability values stay.
    service.FailNext("Open", mmresult::Error, 3);
    mixer.SetMixerId(0);
    EXPECT_EQ(mixer.MixerId(), -1);
    EXPECT_EQ(mixer.Destinations().Count(), 0);
    EXPECT_EQ(mixer.ProductName(), "Test Mixer") << "kept from the mixer opened last";
}

TEST_F(SoundCard, ReadLineStateReportsVolumesMuteAndSelection)
{
    TAudioMixer mixer(nullptr);
    struct Case {
        const char* line;
        std::int32_t destination, source;
        LineState expected;
    };
    const std::vector<Case> cases = {
        {"playback", 0, -1, {true, 40000, 30000, 0, true, false, false, false}},
        {"selected microphone, uniform volume",
         1,
         0,
         {true, 20000, 20000, 1, false, false, false, true}},
        {"line in, not selected", 1, 1, {true, 100, 200, 0, true, false, false, true}},
        {"recording destination: only a multiplexer", 1, -1, NothingFound},
        {"no such source", 1, 2, NothingFound},
        {"no such destination", 2, -1, Nothing},
        {"no such destination", -1, -1, Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(mixer, c.destination, c.source), c.expected) << c.line;

    service.log.clear();
    // For the selected microphone, the multiplexer's values and texts are read (id 3, 1 channel, 2
    // items), then volume 4. The microphone's own mute 5 is never read.
    Read(mixer, 1, 0);
    EXPECT_EQ(service.log,
              (std::vector<std::string>{"GetControlValues 3 1 2", "GetControlListTexts 3 1 2",
                                        "GetControlValues 4 1 0"}))
        << "the multiplexer answers for the line's mute";
}

TEST_F(SoundCard, ReadLineStateReportsDisabledControls)
{
    // Disabled flags are reported through volumeDisabled and muteDisabled, and the values are
    // still read.
    service.destinations[0].line.controls = {Volume(1, {5, 6}, ControlDisabled),
                                             Mute(2, 1, ControlUniform | ControlDisabled)};
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(Read(mixer, 0, -1), (LineState{true, 5, 6, 1, true, true, true, false}));
}

// A multiplexer with a value per channel: its item texts are searched at every channels-th entry
// from the last channel on, below the item count.
TEST_F(SoundCard, ANonUniformMultiplexerIsSearchedAtEveryChannelsThEntryBelowTheItemCount)
{
    Scripted::Control mux = Mux(3, {0, 201, 0, 202}, {0, 1, 0, 0});
    mux.control.flags = ControlMultiple;
    mux.control.multipleItems = 2;
    service.destinations[1].line.controls = {mux};
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(Read(mixer, 1, 0), (LineState{true, 20000, 20000, 1, false, false, false, true}));
    EXPECT_EQ(Read(mixer, 1, 1), (LineState{true, 100, 200, 1, true, false, false, false}))
        << "entry 3 is not searched: the line's own mute answers";
}

TEST_F(SoundCard, OnlyTheFirstVolumeControlOfALineCountsAndAFailedReadTriesTheNext)
{
    // Two volume controls on one line: reads take the first, and the second only stands in when
    // reading the first fails.
    service.destinations[0].line.controls = {Volume(1, {1000, 2000}), Volume(8, {3000, 4000}),
                                             Mute(2, 0)};
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(Read(mixer, 0, -1), (LineState{true, 1000, 2000, 0, true, false, false, false}));
    service.FailNext("GetControlValues", mmresult::Error);
    EXPECT_EQ(Read(mixer, 0, -1), (LineState{true, 3000, 4000, 0, true, false, false, false}));

    TakeWrites();
    ASSERT_TRUE(mixer.WriteLineState(0, -1, 500, 600, -1));
    // Writes still go to control 1 alone, even after a read fell back to control 8.
    EXPECT_EQ(TakeWrites(), std::vector<std::string>{"1 2 0: 500 600"});
}

TEST_F(SoundCard, WriteLineStateWritesWhatIsNotMinusOne)
{
    struct Case {
        const char* what;
        std::int32_t destination, source, left, right, muteOrSelect;
        bool result;
        std::vector<std::string> writes;
    };
    // In each case a -1 argument writes nothing. Selecting writes the multiplexer's item flags
    // first and then the source's volume. A missing source still returns true when its destination
    // exists; only a missing destination returns false.
    const std::vector<Case> cases = {
        {"both channels", 0, -1, 32768, 32768, -1, true, {"1 2 0: 32768 32768"}},
        {"right -1: left on both", 0, -1, 1000, -1, -1, true, {"1 2 0: 1000 1000"}},
        {"nothing", 0, -1, -1, -1, -1, true, {}},
        {"mute", 0, -1, -1, -1, 1, true, {"2 1 0: 1"}},
        {"volume and unmute", 0, -1, 10, 20, 0, true, {"1 2 0: 10 20", "2 1 0: 0"}},
        {"select the microphone: the multiplexer, not its mute",
         1,
         0,
         5000,
         -1,
         1,
         true,
         {"3 1 2: 1 0", "4 1 0: 5000"}},
        {"select the line in", 1, 1, -1, -1, 1, true, {"3 1 2: 0 1"}},
        {"deselect every source", 1, 0, -1, -1, 0, true, {"3 1 2: 0 0"}},
        {"recording destination: no volume or mute of its own", 1, -1, 100, 100, 1, true, {}},
        {"no such source", 1, 5, 100, 100, 1, true, {}},
        {"no such destination", 2, -1, 100, 100, 1, false, {}},
    };
    TAudioMixer mixer(nullptr);
    for (const Case& c : cases) {
        TakeWrites();
        EXPECT_EQ(mixer.WriteLineState(c.destination, c.source, c.left, c.right, c.muteOrSelect),
                  c.result)
            << c.what;
        EXPECT_EQ(TakeWrites(), c.writes) << c.what;
    }
}

TEST_F(SoundCard, WriteLineStateWithoutAMultiplexerWritesTheSourcesMute)
{
    // With the multiplexer gone, muteOrSelect goes to the source's own mute (control 7), and the
    // read reports it without selectsSource.
    service.destinations[1].line.controls.clear();
    TAudioMixer mixer(nullptr);
    TakeWrites();
    ASSERT_TRUE(mixer.WriteLineState(1, 1, 300, 400, 1));
    EXPECT_EQ(TakeWrites(), (std::vector<std::string>{"6 2 0: 300 400", "7 1 0: 1"}));
    EXPECT_EQ(Read(mixer, 1, 1), (LineState{true, 300, 400, 1, true, false, false, false}));
}

TEST_F(SoundCard, ChannelsAfterTheSecondFollowLeftAndRightInTurn)
{
    // Four channels: the write fills them left, right, left, right, i.e. 100 200 100 200.
    service.destinations[0].line.line.channels = 4;
    service.destinations[0].line.controls[0] = Volume(1, {0, 0, 0, 0});
    TAudioMixer mixer(nullptr);
    TakeWrites();
    ASSERT_TRUE(mixer.WriteLineState(0, -1, 100, 200, -1));
    EXPECT_EQ(TakeWrites(), std::vector<std::string>{"1 4 0: 100 200 100 200"});
}

TEST_F(SoundCard, ChangeReportsReachTheEventsThroughTheEventLoop)
{
    TAudioMixer mixer(nullptr);
    std::vector<std::string> events;
    MixerHandle handle = NoHandle;
    const auto record = [&](const char* kind) {
        // kind is captured by value because the outer lambda's parameter ends when it returns; the
        // rest is captured by reference to the test's locals.
        return [&, kind](QObject* sender, MixerHandle mixerHandle, std::uint32_t id) {
            EXPECT_EQ(sender, &mixer);
            handle = mixerHandle;
            events.push_back(kind + std::to_string(id));
        };
    };
    mixer.SetOnLineChange(record("line "));
    mixer.SetOnControlChange(record("control "));
    service.Post(Notification::Kind::LineChange, 200);
    service.Post(Notification::Kind::ControlChange, 1);
    // Post only queues the report. Handlers run on processEvents, in the order the reports were
    // posted.
    EXPECT_TRUE(events.empty()) << "never during the call that caused them";
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"line 200", "control 1"}));
    EXPECT_NE(handle, NoHandle);

    // Clearing the line handler drops later line reports instead of keeping them for a future
    // handler.
    mixer.SetOnLineChange({});
    service.Post(Notification::Kind::LineChange, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(events.size(), 2u) << "a report without a handler is dropped";
}

TEST(AudioMixerWithoutServer, HasNoMixerAndAnswersFalseQuickly)
{
    // The service points at a socket path that does not exist, so every connection attempt fails.
    PulseMixerService absent("unix:/nonexistent/vesk/native");
    const ScopedMixerService scoped(absent);
    QElapsedTimer elapsed;
    elapsed.start();
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(mixer.MixerCount(), 0);
    EXPECT_EQ(mixer.MixerId(), -1);
    EXPECT_EQ(mixer.Destinations().Count(), 0);
    EXPECT_EQ(Read(mixer, 0, -1), Nothing);
    EXPECT_EQ(Read(mixer, 1, 0), Nothing);
    EXPECT_FALSE(mixer.WriteLineState(0, -1, 32768, 32768, 0));
    // The whole sequence must finish within 1000 ms, so a missing server may not be waited for on
    // any call.
    EXPECT_LT(elapsed.elapsed(), 1000);
}
