// The device components on a real sound server: the test server of ./test.sh, whose default
// output is the null sink "out" (48 kHz, 16-bit) and whose default input is that sink's monitor,
// so what TdeAudioOut plays comes back, sample for sample, through TdeAudioIn.

#include "deaudio/TdeAudioDevice.h"
#include "deaudio/TdeAudioIn.h"
#include "deaudio/TdeAudioOut.h"
#include "deaudio/deExceptions.h"
#include "platform/audio/pulse/PulseWaveService.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Loopback.h"
#include "tests/support/SoundServer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testsupport::RunEventsFor;
using testsupport::RunEventsUntil;

// Used below as frames per second: Rate / 10 frames is the last tenth of a second that recentPeak
// scans, and Rate / 50 * FrameBytes is the byte size of a fiftieth-of-a-second input buffer.
constexpr int Rate = testsupport::LoopbackRate;
constexpr int FrameBytes = testsupport::LoopbackFrameBytes;
using testsupport::SixthOfASecond;
using testsupport::Stereo48k;
using TestSignal = testsupport::LoopbackSignal;
using Player = testsupport::LoopbackPlayer;
using Capture = testsupport::LoopbackCapture;

// An ASSERT in SetUp skips the test body when the server cannot be reached; TearDown fails any
// test that leaves errors reported through the event loop untaken, so a test that expects such
// errors must take them itself.
class AudioSound : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::SoundServerReachable()); }
    void TearDown() override { EXPECT_TRUE(testsupport::TakeEventErrors().empty()); }
};

// Returns the frame index in the capture where the signal's start marker was found, or nothing
// when it is absent.
std::optional<int> FindSignal(const Capture& capture, const TestSignal& signal)
{
    return testsupport::FindSignal(capture.bytes, signal);
}

}  // namespace

// ClearAudioDevices before LoadAudioDevices makes the lists reflect the server now rather than an
// earlier load; the expected entries are the test server's null sink, its monitor and one source
// named "Microphone".
TEST_F(AudioSound, DeviceListsShowTheServersSourcesAndSinks)
{
    ClearAudioDevices();
    LoadAudioDevices();
    ASSERT_EQ(AudioInDeviceCount(), 2);
    EXPECT_EQ(AudioInDevice(0).Name(), "Monitor of Null Output");
    EXPECT_EQ(AudioInDevice(1).Name(), "Microphone");
    EXPECT_EQ(AudioInDevice(1).DeviceID(), 1);
    EXPECT_EQ(AudioInDevice(1).Channels(), 2);
    EXPECT_EQ(AudioInDevice(1).VersionMajor(), 16) << "the server's version";
    ASSERT_EQ(AudioOutDeviceCount(), 1);
    EXPECT_EQ(AudioOutDevice(0).Name(), "Null Output");
    EXPECT_TRUE(AudioOutDevice(0).Supports(TdeAudioOutSupport::LRVolume));
}

// The service points at a socket path that does not exist, so loading finds no devices and both
// opens fail with a bad device ID; the timer covers loading and both opens, which together must
// finish within a second.
TEST_F(AudioSound, WithoutAServerListsAreEmptyAndOpensFailQuickly)
{
    platform::audio::PulseWaveService absent("unix:/nonexistent/vesk/native");
    const platform::audio::ScopedWaveService scoped(absent);
    QElapsedTimer elapsed;
    elapsed.start();
    ClearAudioDevices();
    LoadAudioDevices();
    EXPECT_EQ(AudioInDeviceCount(), 0);
    EXPECT_EQ(AudioOutDeviceCount(), 0);
    Capture capture;
    try {
        capture.input.Open();
        // Reached only when Open does not throw.
        FAIL();
    } catch (const EACMAudioInError& error) {
        EXPECT_EQ(error.Message(), "Error opening audio device for input.\r\nBad device ID.");
    }
    Player player({});
    try {
        player.output.Open();
        FAIL();
    } catch (const EACMAudioOutError& error) {
        EXPECT_EQ(error.Message(), "Error opening audio device for output.\r\nBad device ID.");
    }
    EXPECT_LT(elapsed.elapsed(), 1000);
    // Leaves the lists cleared rather than holding the absent server's empty result.
    ClearAudioDevices();
}

// The recorder's settings (16 buffers of a sixth of a second at 48 kHz stereo 16-bit) record a
// known signal played back through the output: nothing lost, nothing added, at its level.
// VESK_LOOPBACK_SECONDS sets the length (default 10; the soak script runs 60).
TEST_F(AudioSound, LoopbackWithTheRecordersSettingsLosesNothing)
{
    // An unset, non-numeric or non-positive value reads as 0 or less and falls back to 10 seconds.
    const int seconds = qEnvironmentVariableIntValue("VESK_LOOPBACK_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VESK_LOOPBACK_SECONDS")
                            : 10;
    const TestSignal signal(seconds);
    Capture capture;
    capture.input.Open();
    // Waiting for two buffers means recording is running before playback starts, so the signal's
    // start marker cannot be played before capture begins.
    ASSERT_TRUE(RunEventsUntil([&] { return capture.buffers >= 2; }, 5s))
        << "the default input delivers";
    Player player(signal.Bytes());
    player.Start();
    // The timeout is the signal's length plus 10 seconds of margin.
    ASSERT_TRUE(
        RunEventsUntil([&] { return player.finished; }, std::chrono::seconds(seconds + 10)));
    // The extra half second lets the tail of the signal reach the monitor and be delivered before
    // the input closes.
    RunEventsFor(500ms);
    EXPECT_EQ(capture.input.Overruns(), 0u);
    capture.input.Close();
    EXPECT_EQ(capture.input.Overruns(), 0u) << "kept after the close";

    const std::optional<int> start = FindSignal(capture, signal);
    ASSERT_TRUE(start) << "the signal's start marker is in the capture";
    // Guarantees the comparison loop below reads only captured frames.
    ASSERT_GE(capture.Frames(), *start + signal.frames) << "the capture holds the whole signal";
    int wrong = 0, firstWrong = -1, peak = 0;
    // Compares both channels frame by frame, counting mismatches, remembering the first one and
    // tracking the left channel's peak.
    for (int i = 0; i < signal.frames; ++i) {
        if (capture.Left(*start + i) != signal.Left(i)
            || capture.Right(*start + i) != signal.Right(i)) {
            if (firstWrong < 0)
                firstWrong = i;
            ++wrong;
        }
        peak = std::max(peak, std::abs(int(capture.Left(*start + i))));
    }
    EXPECT_EQ(wrong, 0) << "first differing frame " << firstWrong << " of " << signal.frames;
    // Half of full scale: a peak of 16384 gives 20 * log10(0.5) = -6.02 dB.
    EXPECT_NEAR(20 * std::log10(peak / 32768.0), -6.02, 0.05) << "the tone's level";
    // Nothing follows the signal but silence: the captured signal is as long as the played one.
    const int after = *start + signal.frames;
    // The min keeps the start within the capture when it ends exactly where the signal does.
    EXPECT_EQ(capture.Peak(std::min(after, capture.Frames())), 0);
}

TEST_F(AudioSound, PauseStopsTheSoundAtTheMonitorAndRestartResumesIt)
{
    const TestSignal signal(20);
    Capture capture;
    capture.input.Open();
    ASSERT_TRUE(RunEventsUntil([&] { return capture.buffers >= 2; }, 5s));
    Player player(signal.Bytes());
    player.Start();
    // Scans the last Rate / 10 frames (4800 at 48 kHz), clamped to frame 0 early on.
    const auto recentPeak = [&] { return capture.Peak(std::max(0, capture.Frames() - Rate / 10)); };
    // 10000 lies well below the tone's peak of about 16384 and far above silence.
    ASSERT_TRUE(RunEventsUntil([&] { return recentPeak() > 10000; }, 5s)) << "the tone arrives";

    player.output.SetPaused(true);
    EXPECT_TRUE(player.output.Paused());
    // The 700 ms before taking the mark lets audio already on its way drain, so the following 500
    // ms should hold only what was played while paused.
    RunEventsFor(700ms);
    int mark = capture.Frames();
    RunEventsFor(500ms);
    // Growing frames show the input is still recording, so the silence comes from the pause and
    // not from a stalled capture.
    EXPECT_GT(capture.Frames(), mark) << "the input goes on";
    EXPECT_EQ(capture.Peak(mark), 0) << "paused: silence at the monitor";

    player.output.SetPaused(false);
    // The same settling time after resuming, so the window holds only resumed audio.
    RunEventsFor(700ms);
    mark = capture.Frames();
    RunEventsFor(500ms);
    EXPECT_GT(capture.Peak(mark), 10000) << "restarted: the tone is back";
    player.output.Close();
    capture.input.Close();
}

TEST_F(AudioSound, ClosingTheInputInsideItsEventStopsItCleanly)
{
    Capture capture;
    int afterClose = 0;
    // Counts after-close events, to check exactly one fires when Close is called from inside the
    // recorded-data event.
    capture.input.SetAfterClose([&](QObject*) { ++afterClose; });
    // A fiftieth of a second per buffer (960 frames at 48 kHz), so three buffers arrive quickly.
    capture.input.SetBufferSize(Rate / 50 * FrameBytes);
    // Replaces the capture's own handler; it counts buffers itself and closes the input on the
    // third.
    capture.input.SetOnAudioRecorded([&](QObject*, const void*, std::int32_t) {
        if (++capture.buffers == 3)
            capture.input.Close();
    });
    capture.input.Open();
    ASSERT_TRUE(RunEventsUntil([&] { return !capture.input.Active(); }, 5s));
    RunEventsFor(300ms);
    // Still 3 after another 300 ms: no buffer is delivered once Close runs inside the event.
    EXPECT_EQ(capture.buffers, 3);
    EXPECT_EQ(afterClose, 1);
}

// Killing the sound server (as a crash would) while recording or playing: the component reports
// an error through the event loop and closes; nothing hangs.
TEST_F(AudioSound, LosingTheServerClosesTheComponentsWithAnError)
{
    // A private server, so killing it leaves the shared test server untouched; an empty address
    // means it did not start.
    testsupport::PrivateSoundServer server;
    ASSERT_FALSE(server.Address().empty());
    platform::audio::PulseWaveService service(server.Address());
    const platform::audio::ScopedWaveService scoped(service);

    Capture capture;
    int inputClosed = 0;
    capture.input.SetAfterClose([&](QObject*) { ++inputClosed; });
    capture.input.Open();
    // One buffer proves the input is recording before the kill; the 200 ms below lets playback get
    // going.
    ASSERT_TRUE(RunEventsUntil([&] { return capture.buffers >= 1; }, 5s));
    Player player(TestSignal(20).Bytes());
    int outputClosed = 0;
    player.output.SetAfterClose([&](QObject*) { ++outputClosed; });
    player.Start();
    RunEventsFor(200ms);

    server.Kill();
    // Both components must notice the loss and close within 3 seconds.
    ASSERT_TRUE(
        RunEventsUntil([&] { return !capture.input.Active() && !player.output.Active(); }, 3s));
    // Taking the errors here also keeps TearDown's check from failing; they are sorted so the
    // comparison does not depend on which component reported first.
    std::vector<std::string> errors = testsupport::TakeEventErrors();
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "The audio input device is no longer available; recording has stopped.",
                  "The audio output device is no longer available; playback has stopped."}));
    EXPECT_EQ(inputClosed, 1);
    EXPECT_EQ(outputClosed, 1);

    QElapsedTimer elapsed;
    elapsed.start();
    // Reopening against the dead server must throw, and within a second.
    EXPECT_THROW(capture.input.Open(), EACMAudioInError);
    EXPECT_LT(elapsed.elapsed(), 1000);
}
