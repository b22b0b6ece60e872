// The mixer service on a real sound server: the test server of ./test.sh (null sink "out" as
// default output, its monitor as default input, a null source "Microphone"). Changes are made
// with pactl, the server's own client, and the server is restored after every test.

#include "platform/mixer/pulse/PulseMixerService.h"
#include "platform/mixer/pulse/PulseMixerLayout.h"
#include "platform/system/ResultCodes.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SoundServer.h"
#include "tests/support/SoundServerState.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform::mixer;
using namespace std::chrono_literals;
namespace mmresult = platform::mmresult;
using Kind = Notification::Kind;

// These tests run PulseMixerService against a live sound server. Each test opens the one mixer,
// reads or writes through it, and checks the result on the server with pactl. Reports receives
// notifications through a NotificationWindow and checks that each arrives on the window's thread.
// Notifications are asynchronous, so tests pump the event loop until a report shows up or a time
// limit passes. The fixture closes any handle still open in TearDown.
std::string Name(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

// Reports collects every notification delivered to its window, in arrival order.
struct Reports {
    std::vector<Notification> received;
    NotificationWindow window{[this](const Notification& n) {
        EXPECT_EQ(QThread::currentThread(), window.thread()) << "on the window's thread";
        received.push_back(n);
    }};

    // Has is a linear scan for a kind and id, ignoring the order and count of matches.
    bool Has(Kind kind, std::uint32_t id) const
    {
        for (const Notification& n : received)
            if (n.kind == kind && n.id == id)
                return true;
        return false;
    }
};

class SoundServerMixerService : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::SoundServerReachable());
        // Every test expects exactly one mixer, the server itself.
        ASSERT_EQ(service.MixerCount(), 1u);
    }
    void TearDown() override
    {
        // Tests that close the handle themselves set it back to NoHandle, so it is not closed
        // twice.
        if (handle != NoHandle) {
            EXPECT_EQ(service.Close(handle), mmresult::NoError);
        }
    }

    // Members are destroyed in reverse order, so saved outlives reports and the service.
    testsupport::SavedSoundServerState saved;
    Reports reports;  // closed before it goes, in TearDown
    PulseMixerService service;
    MixerHandle handle = NoHandle;
};

}  // namespace

TEST_F(SoundServerMixerService, TheServerIsOneMixerWithPlaybackAndRecording)
{
    MixerCaps caps;
    ASSERT_EQ(service.GetDevCaps(0, caps), mmresult::NoError);
    EXPECT_EQ(caps.manufacturerId, 0);
    EXPECT_EQ(Name(caps.productName, sizeof caps.productName), "pulseaudio");
    // The high byte carries the server's major version.
    EXPECT_EQ(caps.driverVersion >> 8, 16u) << "the server's version, 16.x";
    EXPECT_EQ(caps.destinations, 2u);
    // Device 1 does not exist, since there is only one mixer.
    EXPECT_EQ(service.GetDevCaps(1, caps), mmresult::BadDeviceID);

    ASSERT_EQ(service.Open(handle, 0, nullptr), mmresult::NoError);
    MixerLine line;
    ASSERT_EQ(service.GetDestinationLine(handle, 0, line), mmresult::NoError);
    EXPECT_EQ(Name(line.name, sizeof line.name), "Null Output");
    EXPECT_EQ(line.channels, 2u);
    EXPECT_EQ(line.connections, 0u);
    ASSERT_EQ(service.GetDestinationLine(handle, 1, line), mmresult::NoError);
    EXPECT_EQ(line.connections, 1u) << "the monitor of the output is no input line";
    ASSERT_EQ(service.GetSourceLine(handle, 1, 0, line), mmresult::NoError);
    EXPECT_EQ(Name(line.name, sizeof line.name), "Microphone");

    saved.LoadModule("module-null-source", {"source_name=vesk_line", "description=Line"});
    ASSERT_EQ(service.GetDestinationLine(handle, 1, line), mmresult::NoError);
    EXPECT_EQ(line.connections, 2u) << "read from the server at every call";
    MixerControl mux;
    ASSERT_EQ(service.GetLineControls(handle, RecordingLineId, {&mux, 1}), mmresult::NoError);
    EXPECT_EQ(mux.multipleItems, 2u);
    ListText texts[2];
    // The details are the mux id, one channel and two items, matching the two inputs now present.
    ASSERT_EQ(service.GetControlListTexts(handle, {mux.controlId, 1, 2}, texts), mmresult::NoError);
    EXPECT_EQ(Name(texts[0].name, sizeof texts[0].name), "Microphone");
    EXPECT_EQ(Name(texts[1].name, sizeof texts[1].name), "Line");

    EXPECT_EQ(service.GetDestinationLine(handle, 2, line), mmresult::MixerInvalidLine);
    // A handle that was never returned by Open is rejected.
    EXPECT_EQ(service.GetDestinationLine(handle + 1, 0, line), mmresult::InvalidHandle);
}

TEST_F(SoundServerMixerService, ValuesWrittenReachTheServer)
{
    ASSERT_EQ(service.Open(handle, 0, nullptr), mmresult::NoError);
    const std::int32_t half[] = {32768, 16384};
    ASSERT_EQ(service.SetControlValues(handle, {PlaybackVolumeId, 2, 0}, half), mmresult::NoError);
    // 32768 is rounded up to 32769 on the server, while 16384 maps exactly.
    EXPECT_EQ(testsupport::PactlVolumes("sink", "out"), (std::vector<unsigned>{32769, 16384}));
    std::int32_t read[2];
    ASSERT_EQ(service.GetControlValues(handle, {PlaybackVolumeId, 2, 0}, read), mmresult::NoError);
    EXPECT_EQ(std::vector(read, read + 2), (std::vector<std::int32_t>{32768, 16384}));

    const std::int32_t tooLoud[] = {70000, 0};
    EXPECT_EQ(service.SetControlValues(handle, {PlaybackVolumeId, 2, 0}, tooLoud),
              mmresult::MixerInvalidValue);
    // The volume control has two channels, so asking for three fails.
    EXPECT_EQ(service.GetControlValues(handle, {PlaybackVolumeId, 3, 0}, read),
              mmresult::InvalidParam);
}

TEST_F(SoundServerMixerService, ChangesByAnyClientAreReportedOnTheWindowsThread)
{
    // Passing a window enables notifications for this handle.
    ASSERT_EQ(service.Open(handle, 0, &reports.window), mmresult::NoError);

    testsupport::Pactl({"set-sink-volume", "out", "30000", "30000"});
    // Reports come through the event loop, so it is pumped until the report appears or 3 s pass.
    ASSERT_TRUE(testsupport::RunEventsUntil(
        [&] { return reports.Has(Kind::ControlChange, PlaybackVolumeId); }, 3s));
    testsupport::Pactl({"set-sink-mute", "out", "1"});
    ASSERT_TRUE(testsupport::RunEventsUntil(
        [&] { return reports.Has(Kind::ControlChange, PlaybackMuteId); }, 3s));
    testsupport::Pactl({"set-default-source", "mic"});
    ASSERT_TRUE(testsupport::RunEventsUntil(
        [&] { return reports.Has(Kind::ControlChange, RecordingMuxId); }, 3s));
    saved.LoadModule("module-null-source", {"source_name=vesk_line", "description=Line"});
    ASSERT_TRUE(testsupport::RunEventsUntil(
        [&] { return reports.Has(Kind::LineChange, RecordingLineId); }, 3s));
    // Every notification names the handle that was opened.
    for (const Notification& n : reports.received)
        EXPECT_EQ(n.mixer, handle);

    // A write of the mixer's own is reported too, after the call.
    reports.received.clear();
    const std::int32_t unmute[] = {0};
    ASSERT_EQ(service.SetControlValues(handle, {PlaybackMuteId, 1, 0}, unmute), mmresult::NoError);
    // Nothing is delivered during the call. The report comes later from the event loop.
    EXPECT_TRUE(reports.received.empty());
    ASSERT_TRUE(testsupport::RunEventsUntil(
        [&] { return reports.Has(Kind::ControlChange, PlaybackMuteId); }, 3s));

    ASSERT_EQ(service.Close(handle), mmresult::NoError);
    handle = NoHandle;
    // Events already pending are drained before clearing, so only the later pactl change is
    // tested.
    testsupport::RunEventsFor(100ms);
    reports.received.clear();
    testsupport::Pactl({"set-sink-volume", "out", "20000", "20000"});
    testsupport::RunEventsFor(300ms);
    EXPECT_TRUE(reports.received.empty()) << "nothing after the close";
}
