/*
 * Exercises Pulse sound-server capture end to end: device listing, capture of a played tone at a
 * chosen format, behaviour with an unreachable server, and loss of a private server while a stream
 * is running. Each test builds a PulseCaptureSystem, opens a CaptureStream from it, and picks a
 * format by its position in Formats(). Data is drained inside the data-ready callback while the
 * test support's event loop runs. The fixture checks first that the server is reachable and clears
 * event errors reported earlier, so each test starts without stale reports.
 */
#include "platform/capture/CaptureStream.h"
#include "platform/capture/pulse/PulseCaptureSystem.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TestFiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;
using platform::capture::CaptureFormat;
using platform::capture::CaptureStream;
using platform::capture::PulseCaptureSystem;

namespace {

// Returns the position of format in the stream's format list; when the format is absent, the
// result is the list size, one past the last index, and callers pass it straight to
// SetFormatIndex.
int IndexOf(const CaptureStream& stream, CaptureFormat format)
{
    const auto& formats = stream.Formats();
    return static_cast<int>(std::find(formats.begin(), formats.end(), format) - formats.begin());
}

// Plays a 1 kHz tone of the given seconds into the server's default output (whose monitor is the
// default input of the test server), in the background.
class Tone {
public:
    // Renders a 48 kHz, stereo, 16-bit sine into a WAV file in dir with sox, then starts paplay on
    // it; waitForStarted only waits for the process to launch, not for playback to end.
    explicit Tone(const testsupport::TestDir& dir, int seconds = 4)
    {
        const QString file = dir.File("tone.wav");
        testsupport::RunTool("sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", file, "synth",
                                     QString::number(seconds), "sine", "1000", "vol", "0.5"});
        player_.start("paplay", {file});
        player_.waitForStarted();
    }
    // Kills the player if it is still running and waits for it, so the process has finished before
    // the QProcess member is destroyed.
    ~Tone()
    {
        player_.kill();
        player_.waitForFinished();
    }

private:
    QProcess player_;
};

// The peak of interleaved 16-bit samples.
int Peak(const QByteArray& pcm)
{
    // Reads each little-endian pair of bytes as one sample, whatever its channel; the i + 1 bound
    // skips a trailing odd byte. For example, the bytes 0x00 0x80 give -32768, so the peak becomes
    // 32768.
    int peak = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
    return peak;
}

class PulseCapture : public testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test at once if no server answers, then drains errors left over from earlier
        // tests.
        ASSERT_TRUE(testsupport::SoundServerReachable());
        testsupport::TakeEventErrors();
    }
};

}  // namespace

TEST_F(PulseCapture, ListsTheDefaultInputFirstThenEverySource)
{
    PulseCaptureSystem system;
    const auto& drivers = system.Drivers();
    ASSERT_GE(drivers.size(), 3u);
    EXPECT_TRUE(drivers[0].Id.isEmpty()) << "the default input has no identifier";
    const auto described = [&](const QString& text) {
        return std::any_of(drivers.begin(), drivers.end(),
                           [&](const auto& d) { return d.Description.contains(text); });
    };
    EXPECT_TRUE(described("Microphone"));
    EXPECT_TRUE(described("Monitor")) << "what is played can be captured";
    EXPECT_EQ(system.Open("no-such-source"), nullptr);
}

TEST_F(PulseCapture, CapturesWhatIsPlayedAtTheRequestedFormat)
{
    PulseCaptureSystem system;
    CaptureStream stream(system.Open(QString()));
    EXPECT_EQ(stream.Formats().size(), 56u) << "the server takes every probed format";
    // Selects 44.1 kHz, 16 bits, 2 channels, which is 4 bytes per frame; the later check that the
    // captured size is a multiple of 4 relies on this.
    stream.SetFormatIndex(IndexOf(stream, {44100, 16, 2}));
    QByteArray captured;
    // Each callback reads exactly the bytes available at that moment, so the stream's buffer keeps
    // being emptied and no overrun should occur.
    stream.SetOnDataReady([&](CaptureStream& sender) {
        QByteArray block(sender.AvailableBytes(), '\0');
        sender.Read(block.data(), block.size());
        captured += block;
    });
    testsupport::TestDir dir;
    // Capture starts before the Tone is constructed, so the stream is already running when
    // playback begins.
    stream.Start();
    // The tone plays at half scale, a peak near 16384. The wait below looks at the last 17640
    // bytes, which is 0.1 s at 44100 Hz times 4 bytes per frame, for a peak above 8000.
    Tone tone(dir);
    // The test server's null sink takes up to about two seconds to deliver its first audio.
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return Peak(captured.right(17640)) > 8000; }, 8s))
        << "captured " << captured.size() << " bytes";
    stream.Stop();
    EXPECT_EQ(captured.size() % 4, 0);
    // Volume 0.5 gives a peak near 16384, so a peak of 17000 or more would mean added gain or
    // clipping.
    EXPECT_LT(Peak(captured), 17000) << "half of full scale, not clipped";
    EXPECT_EQ(stream.OverrunBytes(), 0);
}

TEST_F(PulseCapture, WithoutAServerOnlyTheDefaultEntryIsListedAndNothingOpens)
{
    // Points the system at an address where no server can be listening; the elapsed-time check
    // bounds the whole attempt to under 3 s.
    PulseCaptureSystem system("unix:/nonexistent/vesk/native");
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(system.Drivers().size(), 1u);
    EXPECT_EQ(system.Open(QString()), nullptr);
    EXPECT_LT(elapsed.elapsed(), 3000) << "no hanging for a missing server";
}

TEST_F(PulseCapture, LosingTheServerIsReportedOnceAndReadsDoNotHang)
{
    testsupport::PrivateSoundServer server;
    ASSERT_FALSE(server.Address().empty());
    PulseCaptureSystem system(server.Address());
    CaptureStream stream(system.Open(QString()));
    stream.SetFormatIndex(IndexOf(stream, {48000, 16, 2}));
    int lost = 0;
    stream.SetOnDataReady([](CaptureStream& sender) {
        QByteArray block(sender.AvailableBytes(), '\0');
        sender.Read(block.data(), block.size());
    });
    stream.SetOnDeviceLost([&](CaptureStream&) { ++lost; });
    stream.Start();
    // Lets capture run for 300 ms so the stream is live before the server is killed.
    testsupport::RunEventsFor(300ms);
    server.Kill();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return lost > 0; }, 3s));
    // Runs events for another 100 ms, so a second loss report, if one came, would be counted
    // before the check.
    testsupport::RunEventsFor(100ms);
    EXPECT_EQ(lost, 1);
    QElapsedTimer elapsed;
    elapsed.start();
    // 19200 bytes are 0.1 s at 48000 Hz, 2 channels, 16 bits. Prefilling with 0x55 lets the
    // comparison show that Read really wrote zeros.
    QByteArray block(19200, '\x55');
    EXPECT_EQ(stream.Read(block.data(), block.size()), 19200);
    EXPECT_EQ(block, QByteArray(19200, '\0')) << "silence in place of what will never come";
    EXPECT_LT(elapsed.elapsed(), 500);
}
