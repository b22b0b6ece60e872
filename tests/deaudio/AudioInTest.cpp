// The input component's bookkeeping over a scripted wave service: the test completes buffers.

#include "deaudio/TdeAudioIn.h"
#include "deaudio/TdeAudioObserver.h"
#include "deaudio/deExceptions.h"
#include "platform/system/ResultCodes.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ScriptedWaveService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::PcmFormat;
using Log = std::vector<std::string>;

// Runs one pass of the Qt event loop. Reports from the scripted service wait for this call to
// reach the component, so a test can complete buffers first and then check what was delivered.
void Drain()
{
    QCoreApplication::processEvents();
}

// Logs the buffers it receives; may run an action on each.
class Sink : public QObject, public IdeAudioInterfaces {
public:
    // Logs each buffer as "observer " followed by its bytes, then runs onReceive if one is set.
    // The handler keeps a reference to the test's log, so the log must outlive the sink.
    explicit Sink(Log& log)
    {
        observer.SetDataHandler(
            [this, &log](IdeAudioSubject*, const void* data, std::int32_t size) {
                log.push_back("observer " + std::string(static_cast<const char*>(data), size));
                if (onReceive)
                    onReceive();
            });
    }
    // Hands back this sink's observer when SetAudioSource attaches it to the input.
    IdeAudioObserver* QueryAudioObserver() override { return &observer; }
    TdeAudioObserver observer{this};
    // An optional action run after each logged buffer; tests use it to close the input or to throw
    // from inside delivery.
    std::function<void()> onReceive;
};

// Sets up 8-bit mono 8000 Hz input with three 4-byte buffers, and makes every event write its name
// to the log. After one plain open, the service log therefore shows three "InAddBuffer 4" calls.
class AudioIn : public testing::Test {
protected:
    AudioIn()
    {
        input.SetFormat(PcmFormat(1, 1, 8000, 8));
        input.SetBufferSize(4);
        input.SetBufferCount(3);
        input.SetBeforeOpen([this](QObject*) { log.push_back("BeforeOpen"); });
        input.SetAfterOpen([this](QObject*) { log.push_back("AfterOpen"); });
        input.SetBeforeClose([this](QObject*) { log.push_back("BeforeClose"); });
        input.SetAfterClose([this](QObject*) { log.push_back("AfterClose"); });
        // Checks that the input raised the event, logs "recorded " followed by the bytes, then
        // runs onRecorded so a test can react inside the event.
        input.SetOnAudioRecorded([this](QObject* sender, const void* data, std::int32_t size) {
            EXPECT_EQ(sender, &input);
            log.push_back("recorded " + std::string(static_cast<const char*>(data), size));
            if (onRecorded)
                onRecorded();
        });
    }
    // Takes any event errors a test left behind and drops them, so they are not reported against a
    // later test.
    ~AudioIn() override { testsupport::TakeEventErrors(); }

    // Counts exact matches in the service log. For example, "InAddBuffer 4" gives 3 after one open
    // of this fixture.
    std::size_t CountCalls(const std::string& call) const
    {
        return std::count(service.log.begin(), service.log.end(), call);
    }

    testsupport::ScriptedWaveService service;
    // Puts the scripted service in use for the fixture's lifetime, which is why the component's
    // device calls show up in service.log.
    platform::audio::ScopedWaveService scoped{service};
    Log log;
    std::function<void()> onRecorded;
    // Declared last, so it is destroyed first, while log, onRecorded and the service still exist
    // for any close it performs on destruction.
    TdeAudioIn input{nullptr};
};

// Holds one row of the buffer-size table: the channels and bits of a 48 kHz format, the requested
// size, whether auto-adjust is on, and the size expected after open.
struct SizeCase {
    std::uint16_t channels, bits;
    std::uint32_t bufferSize;
    bool autoAdjust;
    std::uint32_t opensWith;  // 0: the open fails with "Invalid input buffer size."
};

// Lets gtest print a case in failure messages, for example "2x16 bits, 48002 adjusted".
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.channels << "x" << c.bits << " bits, " << c.bufferSize
         << (c.autoAdjust ? " adjusted" : " as set");
}

class AudioInBufferSize : public AudioIn, public testing::WithParamInterface<SizeCase> {};

}  // namespace

// Traces each row's frame size, which is channels × bits / 8. At 2×16 the frame is 4 bytes, and
// 48002 adjusted becomes 48000. At 2×24 the frame is 6 bytes, and 1000 becomes 996 (166 frames).
// At 1×8 the frame is 1 byte, so 22051 stays. At 1×16, 22051 adjusted becomes 22050, while the
// same size as set is refused. 48002 at 2×16 as set is kept.
TEST_P(AudioInBufferSize, IsCutToWholeFramesOrRefused)
{
    const SizeCase& c = GetParam();
    input.SetFormat(PcmFormat(1, c.channels, 48000, c.bits));
    input.SetBufferSize(c.bufferSize);
    input.SetAutoAdjustBufferSize(c.autoAdjust);
    // A refused size fails after BeforeOpen has fired, but before the device is asked for
    // anything. The input stays closed and no close events follow.
    if (c.opensWith == 0) {
        try {
            input.Open();
            FAIL() << "opened";
        } catch (const EACMAudioInError& error) {
            EXPECT_EQ(error.Message(), "Invalid input buffer size.");
        }
        EXPECT_FALSE(input.Active());
        EXPECT_TRUE(service.log.empty()) << "the device was not asked";
        EXPECT_EQ(log, (Log{"BeforeOpen"}));
        return;
    }
    input.Open();
    EXPECT_EQ(input.BufferSize(), c.opensWith);
    // Each of the three buffers is queued at the size the open settled on.
    EXPECT_EQ(CountCalls("InAddBuffer " + std::to_string(c.opensWith)), 3u);
}

// Builds instance names from channels, bits, size and mode, for example "2x16bit_48002_Adjusted".
// gtest accepts only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(
    Table, AudioInBufferSize,
    testing::Values(SizeCase{2, 16, 48002, true, 48000}, SizeCase{2, 16, 48002, false, 48002},
                    SizeCase{1, 8, 22051, true, 22051}, SizeCase{1, 16, 22051, false, 0},
                    SizeCase{1, 16, 22051, true, 22050}, SizeCase{2, 24, 1000, true, 996}),
    [](const testing::TestParamInfo<SizeCase>& info) {
        const SizeCase& c = info.param;
        return std::to_string(c.channels) + "x" + std::to_string(c.bits) + "bit_"
               + std::to_string(c.bufferSize) + (c.autoAdjust ? "_Adjusted" : "_AsSet");
    });

// An open with no device chosen appears as "InOpen 4294967295 0". The open queues all three
// buffers before InStart.
TEST_F(AudioIn, OpensTheChosenOrDefaultDeviceAndQueuesItsBuffers)
{
    input.Open();
    EXPECT_TRUE(input.Active());
    EXPECT_EQ(log, (Log{"BeforeOpen", "AfterOpen"}));
    EXPECT_EQ(service.log, (Log{"InOpen 4294967295 0", "InAddBuffer 4", "InAddBuffer 4",
                                "InAddBuffer 4", "InStart"}));
    // SetActive(true) on an input that is already open raises no events a second time.
    input.SetActive(true);
    EXPECT_EQ(log.size(), 2u) << "opening twice raises the events once";
    input.Close();
    EXPECT_EQ(log, (Log{"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"}));
    EXPECT_EQ(service.log.back(), "InClose");
    // The reset comes before the handle is closed.
    EXPECT_EQ(service.log[service.log.size() - 2], "InReset");

    service.log.clear();
    // A new device ID is used only from the next Open.
    input.SetDeviceID(3);
    input.Open();
    input.Close();
    EXPECT_EQ(service.log.front(), "InOpen 3 0");
}

// With the default device and a compressed format, the second InOpen field reads 4 instead of 0. A
// chosen device (0 here) still opens with 0.
TEST_F(AudioIn, DefaultDeviceWithACompressedFormatOpensTheDefaultDeviceMapped)
{
    input.SetFormat(testsupport::Mp3Format());  // bits per sample 0: no size rule applies
    input.SetBufferSize(4177);
    input.Open();
    EXPECT_EQ(service.log.front(), "InOpen 4294967295 4");
    EXPECT_EQ(input.BufferSize(), 4177u);
    input.Close();
    service.log.clear();
    input.SetDeviceID(0);
    input.Open();
    EXPECT_EQ(service.log.front(), "InOpen 0 0") << "only the default device converts";
}

// A count of 1 throws and leaves the count at 3. A count set while open is stored at once but
// queues nothing until the next open, which then adds two buffers. A size change while open is
// refused.
TEST_F(AudioIn, BufferCountBelowTwoIsRefusedAndAChangeWaitsForTheNextOpen)
{
    try {
        input.SetBufferCount(1);
        FAIL();
    } catch (const EACMAudioIOError& error) {
        EXPECT_EQ(error.Message(), "Invalid input buffer size.");
    }
    EXPECT_EQ(input.BufferCount(), 3);
    input.Open();
    input.SetBufferCount(2);
    EXPECT_EQ(input.BufferCount(), 2);
    EXPECT_EQ(CountCalls("InAddBuffer 4"), 3u);
    try {
        input.SetBufferSize(8);
        FAIL();
    } catch (const EACMAudioIOError& error) {
        EXPECT_EQ(error.Message(), "Cannot perform this action while active.");
    }
    input.Close();
    service.log.clear();
    input.Open();
    EXPECT_EQ(CountCalls("InAddBuffer 4"), 2u);
}

// Each completed buffer goes to the observers before OnAudioRecorded and is then queued again.
// That gives 5 InAddBuffer calls: 3 at open plus 2 re-queued.
TEST_F(AudioIn, EveryFilledBufferGoesToObserversThenTheEventAndIsQueuedAgain)
{
    Sink sink(log);
    sink.observer.SetAudioSource(&input);
    input.Open();
    log.clear();
    ASSERT_TRUE(service.CompleteInput("abcd"));
    ASSERT_TRUE(service.CompleteInput("efgh"));
    EXPECT_TRUE(log.empty()) << "reports wait for the event loop";
    Drain();
    EXPECT_EQ(log, (Log{"observer abcd", "recorded abcd", "observer efgh", "recorded efgh"}));
    // Queue(LastHandle()) is the service's list of buffers held for the most recent open handle.
    EXPECT_EQ(service.Queue(service.LastHandle()).size(), 3u) << "both buffers are back";
    EXPECT_EQ(CountCalls("InAddBuffer 4"), 5u);
}

// The close inside the first event means the second completed buffer is never reported or
// re-queued. Its leftover report, and those of the reset, are dropped on later passes of the loop.
TEST_F(AudioIn, ClosingInsideTheEventStopsCleanly)
{
    onRecorded = [this] { input.Close(); };
    input.Open();
    ASSERT_TRUE(service.CompleteInput("abcd"));
    ASSERT_TRUE(service.CompleteInput("efgh"));
    Drain();
    EXPECT_TRUE(testsupport::TakeEventErrors().empty());
    EXPECT_EQ(log, (Log{"BeforeOpen", "AfterOpen", "recorded abcd", "BeforeClose", "AfterClose"}));
    EXPECT_FALSE(input.Active());
    EXPECT_EQ(CountCalls("InAddBuffer 4"), 3u) << "nothing queued again";
    Drain();
    EXPECT_EQ(log.size(), 5u) << "the reports of the reset change nothing";
}

// The first observer closes during delivery. The second observer and the event still get the same
// "abcd", after the close events.
TEST_F(AudioIn, ObserverClosingLeavesTheBufferReadableForTheRest)
{
    Sink closer(log), reader(log);
    closer.onReceive = [this] { input.Close(); };
    closer.observer.SetAudioSource(&input);
    reader.observer.SetAudioSource(&input);
    input.Open();
    log.clear();
    ASSERT_TRUE(service.CompleteInput("abcd"));
    Drain();
    EXPECT_EQ(
        log, (Log{"observer abcd", "BeforeClose", "AfterClose", "observer abcd", "recorded abcd"}));
}

TEST_F(AudioIn, LateReportsAfterCloseOrReopenChangeNothing)
{
    input.Open();
    const platform::audio::WaveHandle first = service.LastHandle();
    // Keeps a header from the first opening's queue so a report about it can be posted after the
    // reopen.
    platform::audio::WaveHeader* header = service.Queue(first).front();
    input.Close();
    Drain();
    input.Open();
    log.clear();
    // Posts a completion for the old handle and header, as a report that arrives late.
    service.Post({platform::audio::Notification::Kind::Done, first, header});
    Drain();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(service.Queue(service.LastHandle()).size(), 3u);
}

// A throwing OnAudioRecorded goes to the event loop's errors. The input stays open, but that
// buffer is not queued again, so 2 of 3 remain.
TEST_F(AudioIn, FailingEventLeavesTheLoopAndItsBufferIsNotQueuedAgain)
{
    onRecorded = [] { throw EACMError("handler failed"); };
    input.Open();
    ASSERT_TRUE(service.CompleteInput("abcd"));
    Drain();
    EXPECT_EQ(testsupport::TakeEventErrors(), Log{"handler failed"});
    EXPECT_TRUE(input.Active());
    EXPECT_EQ(service.Queue(service.LastHandle()).size(), 2u);
    input.Close();
}

// With raiseException set to false in OnObserverError, the observer's exception is dropped. The
// event still fires and the buffer is queued again (3).
TEST_F(AudioIn, AbsorbedObserverFailureLetsTheBufferGoOn)
{
    Sink failing(log);
    failing.onReceive = [] { throw EACMError("observer failed"); };
    failing.observer.SetAudioSource(&input);
    input.SetOnObserverError([](IdeAudioSubject*, IdeAudioObserver*, platform::Exception&,
                                bool& raiseException) { raiseException = false; });
    input.Open();
    ASSERT_TRUE(service.CompleteInput("abcd"));
    Drain();
    EXPECT_TRUE(testsupport::TakeEventErrors().empty());
    EXPECT_EQ(log.back(), "recorded abcd");
    EXPECT_EQ(service.Queue(service.LastHandle()).size(), 3u);
}

// FailNext fails only the next InStart. The open throws with the device message appended after
// "\r\n", closes the half-opened handle, and fires only BeforeOpen. The second Open succeeds.
TEST_F(AudioIn, FailedOpenLetsTheDeviceGoAndStaysClosed)
{
    service.FailNext("InStart", platform::mmresult::Allocated);
    try {
        input.Open();
        FAIL();
    } catch (const EACMAudioInError& error) {
        EXPECT_EQ(error.Message(), "Error opening audio device for input.\r\nDevice already "
                                   "allocated.");
    }
    EXPECT_FALSE(input.Active());
    EXPECT_EQ(log, (Log{"BeforeOpen"}));
    EXPECT_EQ(service.log.back(), "InClose") << "the half-open device is closed";
    input.Open();
    EXPECT_TRUE(input.Active());
}

// A lost device is handled on the event loop: the component closes with both close events and
// reports an error text instead of throwing to the caller.
TEST_F(AudioIn, LostDeviceClosesTheComponentAndReportsAnError)
{
    input.Open();
    service.LoseDevice();
    Drain();
    EXPECT_FALSE(input.Active());
    EXPECT_EQ(testsupport::TakeEventErrors(),
              Log{"The audio input device is no longer available; recording has stopped."});
    EXPECT_EQ(log, (Log{"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"}));
}

// Loaded opens the input only when AutoOpen is true.
TEST_F(AudioIn, LoadedStepOpensOnlyWithAutoOpen)
{
    input.SetAutoOpen(false);
    input.Loaded();
    EXPECT_FALSE(input.Active());
    input.SetAutoOpen(true);
    input.Loaded();
    EXPECT_TRUE(input.Active());
}

// Destroying an open component runs its close, so AfterClose is logged and InClose is the last
// device call.
TEST_F(AudioIn, DestroyingAnOpenComponentClosesItWithItsEvents)
{
    {
        TdeAudioIn doomed(nullptr);
        doomed.SetAfterClose([this](QObject*) { log.push_back("AfterClose"); });
        doomed.SetFormat(PcmFormat(1, 1, 8000, 8));
        doomed.Open();
    }
    EXPECT_EQ(log, Log{"AfterClose"});
    EXPECT_EQ(service.log.back(), "InClose");
}
