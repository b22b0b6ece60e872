// The wave-device service on a real sound server: the test server of ./test.sh (null sink "out"
// as default output, its monitor as default input, a null source "Microphone").

#include "platform/audio/pulse/PulseWaveService.h"
#include "platform/audio/WaveService.h"
#include "platform/system/ResultCodes.h"
#include "tests/platform/audio/DeviceReports.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SoundServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace mmresult = platform::mmresult;
using namespace platform::audio;
using namespace std::chrono_literals;
using Kind = Notification::Kind;

// 48 kHz stereo 16-bit PCM as a wave format record.
std::array<std::uint8_t, 18> Pcm48kStereo()
{
    return {1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0, 4, 0, 16, 0, 0, 0};
}
// 48000 frames a second × 2 channels × 2 bytes = 192000; buffers are sized as fractions of it, for
// example /20 for 50 ms, which is 9600 bytes.
constexpr std::uint32_t BytesPerSecond = 192000;

using Reports = testsupport::DeviceReports;
using Buffers = testsupport::DeviceBuffers;

class SoundServerWaveService : public testing::Test {
protected:
    // SetUp stops each test when the test server cannot be reached; each test gets a fresh reports
    // window and `handle` starts at NoHandle.
    void SetUp() override { ASSERT_TRUE(testsupport::SoundServerReachable()); }
    WaveService& service = CurrentWaveService();
    Reports reports;
    WaveHandle handle = NoHandle;
};

std::string Name(const WaveInCaps& caps)
{
    // The caps name is a fixed-size array that may lack a terminator; strnlen stops at the array's
    // size, so the copy never reads past it.
    return std::string(caps.name, strnlen(caps.name, sizeof caps.name));
}

}  // namespace

TEST_F(SoundServerWaveService, ListsSourcesWithMonitorsAsInputsAndSinksAsOutputs)
{
    const std::uint32_t inputs = service.InDeviceCount();
    const std::uint32_t outputs = service.OutDeviceCount();
    std::vector<std::string> inputNames, outputNames;
    for (std::uint32_t i = 0; i < inputs; ++i) {
        WaveInCaps caps;
        ASSERT_EQ(service.InDeviceCaps(i, caps), mmresult::NoError);
        inputNames.push_back(Name(caps));
        EXPECT_EQ(caps.channels, 2);
        EXPECT_EQ(caps.driverVersion >> 8, 16u) << "the server's version, 16.x";
    }
    for (std::uint32_t i = 0; i < outputs; ++i) {
        WaveOutCaps caps;
        ASSERT_EQ(service.OutDeviceCaps(i, caps), mmresult::NoError);
        outputNames.push_back(Name(caps));
        EXPECT_EQ(caps.support, SupportVolume | SupportLRVolume | SupportSampleAccurate);
    }
    // Input order is part of the expectation: the sink's monitor comes before the null source, and
    // the null sink is the only output.
    EXPECT_EQ(inputNames, (std::vector<std::string>{"Monitor of Null Output", "Microphone"}));
    EXPECT_EQ(outputNames, std::vector<std::string>{"Null Output"});

    WaveInCaps caps;
    // Device ids run from 0 to count − 1, so `inputs` is one past the end; the mapper id is
    // refused by the caps call as well.
    EXPECT_EQ(service.InDeviceCaps(inputs, caps), mmresult::BadDeviceID);
    EXPECT_EQ(service.InDeviceCaps(WaveMapper, caps), mmresult::BadDeviceID);
}

TEST_F(SoundServerWaveService, WithoutAServerCountsAreZeroAndOpensFailQuickly)
{
    // A service pointed at a socket path that does not exist: counts fall to zero, and opens
    // return BadDeviceID without leaving a handle, all within one second.
    platform::audio::PulseWaveService absent("unix:/nonexistent/vesk/native");
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(absent.InDeviceCount(), 0u);
    EXPECT_EQ(absent.OutDeviceCount(), 0u);
    const auto format = Pcm48kStereo();
    EXPECT_EQ(absent.InOpen(handle, WaveMapper, format.data(), reports.window, 0),
              mmresult::BadDeviceID);
    EXPECT_EQ(handle, NoHandle);
    EXPECT_EQ(absent.OutOpen(handle, 0, format.data(), reports.window, 0), mmresult::BadDeviceID);
    EXPECT_LT(elapsed.elapsed(), 1000);
}

TEST_F(SoundServerWaveService, InputFillsBuffersInOrderAndResetReportsTheQueuedOnes)
{
    const auto format = Pcm48kStereo();
    ASSERT_EQ(service.InOpen(handle, WaveMapper, format.data(), reports.window, 0),
              mmresult::NoError);
    // Five buffers of 50 ms each: 192000 / 20 = 9600 bytes.
    Buffers buffers(5, BytesPerSecond / 20);
    for (WaveHeader& header : buffers.headers) {
        ASSERT_EQ(service.InPrepareHeader(handle, &header), mmresult::NoError);
        ASSERT_EQ(service.InAddBuffer(handle, &header), mmresult::NoError);
    }
    // Even before Start, queued buffers block both closing and unpreparing.
    EXPECT_EQ(service.InClose(handle), mmresult::WaveStillPlaying);
    EXPECT_EQ(service.InUnprepareHeader(handle, &buffers.headers[0]), mmresult::WaveStillPlaying);
    ASSERT_EQ(service.InStart(handle), mmresult::NoError);

    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return reports.Done().size() >= 2; }, 3s));
    // The first notification is Opened, which comes before any Done.
    EXPECT_EQ(reports.received.front().kind, Kind::Opened);
    EXPECT_EQ(reports.Done()[0], &buffers.headers[0]);
    EXPECT_EQ(reports.Done()[1], &buffers.headers[1]);
    EXPECT_EQ(buffers.headers[0].bytesRecorded, BytesPerSecond / 20);
    // A filled buffer keeps its Prepared flag alongside Done until it is unprepared.
    EXPECT_EQ(HeaderFlags(buffers.headers[0]), HeaderDone | HeaderPrepared);

    ASSERT_EQ(service.InReset(handle), mmresult::NoError);
    testsupport::RunEventsFor(50ms);
    EXPECT_EQ(reports.Done(), buffers.All()) << "every buffer reported once, in queue order";
    // Unpreparing succeeds once the reset has returned every buffer.
    for (WaveHeader& header : buffers.headers)
        EXPECT_EQ(service.InUnprepareHeader(handle, &header), mmresult::NoError);
    ASSERT_EQ(service.InClose(handle), mmresult::NoError);
    // After a close, the handle is refused by every call.
    EXPECT_EQ(service.InStart(handle), mmresult::InvalidHandle);
    // Closed arrives through the window asynchronously, so the test waits for it; DeviceLost must
    // not have been sent along the way.
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return reports.Has(Kind::Closed); }, 1s));
    EXPECT_FALSE(reports.Has(Kind::DeviceLost));
}

TEST_F(SoundServerWaveService, InputCountsOverrunsWhenNoBufferIsQueued)
{
    const auto format = Pcm48kStereo();
    ASSERT_EQ(service.InOpen(handle, WaveMapper, format.data(), reports.window, 0),
              mmresult::NoError);
    // A single 20 ms buffer (192000 / 50 = 3840 bytes) fills almost at once; with nothing queued
    // after it, the captured audio is counted as overrun.
    Buffers buffers(1, BytesPerSecond / 50);
    ASSERT_EQ(service.InPrepareHeader(handle, &buffers.headers[0]), mmresult::NoError);
    ASSERT_EQ(service.InAddBuffer(handle, &buffers.headers[0]), mmresult::NoError);
    ASSERT_EQ(service.InStart(handle), mmresult::NoError);
    std::uint64_t overruns = 0;
    testsupport::RunEventsUntil(
        [&] {
            service.InOverruns(handle, overruns);
            return overruns > 0;
        },
        3s);
    EXPECT_GT(overruns, 0u);
    // Only the one buffer was ever queued, so exactly one Done is expected.
    EXPECT_EQ(reports.Done().size(), 1u);
    ASSERT_EQ(service.InReset(handle), mmresult::NoError);
    ASSERT_EQ(service.InClose(handle), mmresult::NoError);
}

TEST_F(SoundServerWaveService, OutputReportsBlocksInOrderOncePlayed)
{
    const auto format = Pcm48kStereo();
    ASSERT_EQ(service.OutOpen(handle, WaveMapper, format.data(), reports.window, 0),
              mmresult::NoError);
    // Five blocks of 0.1 s: the last one is done no earlier than half a second after the start.
    Buffers buffers(5, BytesPerSecond / 10);
    QElapsedTimer elapsed;
    // Timing starts before the first write, so all five 19200-byte blocks play within the measured
    // span; 480 rather than 500 ms leaves 20 ms of slack.
    elapsed.start();
    for (WaveHeader& header : buffers.headers) {
        ASSERT_EQ(service.OutPrepareHeader(handle, &header), mmresult::NoError);
        ASSERT_EQ(service.OutWrite(handle, &header), mmresult::NoError);
    }
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return reports.Done().size() == 5; }, 3s));
    EXPECT_GE(elapsed.elapsed(), 480);
    EXPECT_EQ(reports.Done(), buffers.All());
    ASSERT_EQ(service.OutClose(handle), mmresult::NoError);
}

TEST_F(SoundServerWaveService, PausedOutputHoldsItsBlocksAndResetReportsThem)
{
    const auto format = Pcm48kStereo();
    ASSERT_EQ(service.OutOpen(handle, WaveMapper, format.data(), reports.window, 0),
              mmresult::NoError);
    // Pausing before any write makes the blocks queue without starting to play.
    ASSERT_EQ(service.OutPause(handle), mmresult::NoError);
    Buffers buffers(3, BytesPerSecond / 10);
    for (WaveHeader& header : buffers.headers) {
        ASSERT_EQ(service.OutPrepareHeader(handle, &header), mmresult::NoError);
        ASSERT_EQ(service.OutWrite(handle, &header), mmresult::NoError);
    }
    // Half a second is more than the 300 ms the three blocks need to play, so any Done here would
    // mean playback went on while paused.
    testsupport::RunEventsFor(500ms);
    EXPECT_TRUE(reports.Done().empty()) << "nothing plays while paused";
    ASSERT_EQ(service.OutRestart(handle), mmresult::NoError);
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return !reports.Done().empty(); }, 5s));
    // The reset comes once at least one block is done, while the others may still be playing or
    // queued.
    ASSERT_EQ(service.OutReset(handle), mmresult::NoError);
    testsupport::RunEventsFor(20ms);
    EXPECT_EQ(reports.Done().size(), 3u) << "played or dropped, each block is reported once";
    ASSERT_EQ(service.OutClose(handle), mmresult::NoError);
}

TEST_F(SoundServerWaveService, ChecksEveryCallsContract)
{
    const auto format = Pcm48kStereo();
    // Device 99 is far past the count of outputs, so the open is refused.
    EXPECT_EQ(service.OutOpen(handle, 99, format.data(), reports.window, 0), mmresult::BadDeviceID);
    auto mono8At3Bytes = format;
    mono8At3Bytes[14] = 12;  // 12 bits per sample
    EXPECT_EQ(service.OutOpen(handle, WaveMapper, mono8At3Bytes.data(), reports.window, 0),
              mmresult::WaveBadFormat);
    // A flags value this service does not take is refused with InvalidFlag before anything opens.
    EXPECT_EQ(service.OutOpen(handle, WaveMapper, format.data(), reports.window, 0x1),
              mmresult::InvalidFlag);

    ASSERT_EQ(service.OutOpen(handle, WaveMapper, format.data(), reports.window, 0),
              mmresult::NoError);
    Buffers buffers(1, 400);
    WaveHeader& header = buffers.headers[0];
    // Writing requires a prepared header.
    EXPECT_EQ(service.OutWrite(handle, &header), mmresult::WaveUnprepared);
    // An id that was never issued gives InvalidHandle even though the header is also unprepared,
    // so the handle is checked before the header.
    EXPECT_EQ(service.OutWrite(handle + 1000, &header), mmresult::InvalidHandle);
    EXPECT_EQ(service.InAddBuffer(handle, &header), mmresult::InvalidHandle) << "not an input";
    ASSERT_EQ(service.OutPrepareHeader(handle, &header), mmresult::NoError);
    // A prepared header of zero length is refused as InvalidParam; restoring 400 makes it writable
    // again.
    header.bufferLength = 0;
    EXPECT_EQ(service.OutWrite(handle, &header), mmresult::InvalidParam);
    header.bufferLength = 400;
    ASSERT_EQ(service.OutWrite(handle, &header), mmresult::NoError);
    // While the header is queued, writing it again is refused, and so is closing the device.
    EXPECT_EQ(service.OutWrite(handle, &header), mmresult::WaveStillPlaying);
    EXPECT_EQ(service.OutClose(handle), mmresult::WaveStillPlaying);
    // Reset returns the queued block, after which the close succeeds; a second close finds the
    // handle gone.
    ASSERT_EQ(service.OutReset(handle), mmresult::NoError);
    ASSERT_EQ(service.OutClose(handle), mmresult::NoError);
    EXPECT_EQ(service.OutClose(handle), mmresult::InvalidHandle);
}
