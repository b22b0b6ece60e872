// The output component's bookkeeping over a scripted wave service: the test decides when the
// device has played a block.

#include "deaudio/TdeAudioOut.h"
#include "deaudio/TdeAudioSubject.h"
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

using Log = std::vector<std::string>;
using Kind = platform::audio::Notification::Kind;

// Runs one pass of the Qt event loop to deliver the service's reports, such as open, done and
// close, that are waiting.
void Drain()
{
    QCoreApplication::processEvents();
}

// Emits blocks into the chain, as the playback converter does.
class Source : public QObject, public IdeAudioInterfaces {
public:
    IdeAudioSubject* QueryAudioSubject() override { return &subject; }
    // Sends the one byte as a block of size 1.
    void Emit(char first) { subject.NotifyObservers(&subject, &first, 1); }
    TdeWaveFormat format;
    // Declared after format, so format is already constructed when the subject takes its address.
    TdeAudioSubject subject{this, &format};
};

// Sets up 8-bit mono 8 kHz output. Each played event logs its byte and the QueuedBuffers value at
// that moment, for example "played a 16", then runs onPlayed.
class AudioOut : public testing::Test {
protected:
    AudioOut()
    {
        output.SetFormat(testsupport::PcmFormat(1, 1, 8000, 8));
        output.SetAfterClose([this](QObject*) { log.push_back("AfterClose"); });
        output.SetOnAudioPlayed([this](QObject* sender, const void* data, std::int32_t size) {
            EXPECT_EQ(sender, &output);
            log.push_back("played " + std::string(static_cast<const char*>(data), size) + " "
                          + std::to_string(output.QueuedBuffers()));
            if (onPlayed)
                onPlayed();
        });
    }
    // Drops any event errors a test left behind, so they do not carry into the next test.
    ~AudioOut() override { testsupport::TakeEventErrors(); }

    // Writes a single byte as one block.
    void Write(char block) { output.WriteData(&block, 1); }
    // Keeps only the service calls that begin with "OutWrite"; rfind at position 0 is a prefix
    // test.
    Log Writes() const
    {
        Log writes;
        for (const std::string& call : service.log)
            if (call.rfind("OutWrite", 0) == 0)
                writes.push_back(call);
        return writes;
    }
    // Gives the log entry for a one-byte write, for example 'a' gives "OutWrite 1 97", the
    // character's code.
    static std::string WriteOf(char block) { return "OutWrite 1 " + std::to_string(int(block)); }

    testsupport::ScriptedWaveService service;
    platform::audio::ScopedWaveService scoped{service};
    Log log;
    std::function<void()> onPlayed;
    // Declared last, so it is destroyed before the log, onPlayed and the service that its close
    // may still use.
    TdeAudioOut output{nullptr};
};

}  // namespace

// BufferCount starts at 0. At 16, the first 16 writes are held, and the 17th sends all 17 in
// order. After the opening's report is processed, the count drops from 17 to 16. Each completed
// block then lowers it by one, so the first event reads 16 and the last reads 0.
TEST_F(AudioOut, HoldsBackBufferCountBlocksAndSendsThemAllWithTheNext)
{
    EXPECT_EQ(output.BufferCount(), 0);
    output.SetBufferCount(16);
    output.Open();
    for (char block = 'a'; block < 'a' + 16; ++block)
        Write(block);
    EXPECT_TRUE(Writes().empty()) << "16 blocks reach nobody";
    Write('q');
    Log expected;
    for (char block = 'a'; block <= 'q'; ++block)
        expected.push_back(WriteOf(block));
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(output.QueuedBuffers(), 17u);
    Drain();
    EXPECT_EQ(output.QueuedBuffers(), 16u) << "the opened report is counted";

    // CompleteOutput returns false once it has nothing to complete, which ends the loop.
    while (service.CompleteOutput())
        Drain();
    ASSERT_EQ(log.size(), 17u);
    EXPECT_EQ(log.front(), "played a 16");
    EXPECT_EQ(log.back(), "played q 0") << "the last outstanding block reads 0";
}

// A source whose data ends before the reserve is complete (a short file) sends what it has.
TEST_F(AudioOut, SendHeldBlocksStartsAnIncompleteReserve)
{
    // SendHeldBlocks throws while closed. Once open, it sends what is held, and later writes go
    // straight out. Three blocks then play with counts 2, 1 and 0.
    output.SetBufferCount(16);
    EXPECT_THROW(output.SendHeldBlocks(), EACMAudioIOError) << "closed";
    output.Open();
    Write('a');
    Write('b');
    output.SendHeldBlocks();
    EXPECT_EQ(Writes(), (Log{WriteOf('a'), WriteOf('b')}));
    Write('c');
    EXPECT_EQ(Writes().back(), WriteOf('c')) << "later blocks are not held back";
    output.SendHeldBlocks();
    EXPECT_EQ(Writes().size(), 3u) << "nothing held: nothing more sent";
    // Delivers the opening's report before any block completes, as in the reserve test.
    Drain();
    while (service.CompleteOutput())
        Drain();
    EXPECT_EQ(log, (Log{"played a 2", "played b 1", "played c 0"}))
        << "the end of playback is seen as usual";
}

// Blocks still held at Close never reach the device and raise no played event.
TEST_F(AudioOut, BlocksHeldBackAtCloseAreReleasedWithoutPlaying)
{
    output.SetBufferCount(16);
    output.Open();
    Write('a');
    Write('b');
    output.Close();
    Drain();
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(log, Log{"AfterClose"});
}

// Once two blocks are queued, a third write is dropped without an exception. The limit cannot be
// changed while open.
TEST_F(AudioOut, MaximumBuffersDropsBlocksBeyondTheLimit)
{
    output.SetMaximumBuffers(2);
    output.Open();
    Write('a');
    Write('b');
    Write('c');
    EXPECT_EQ(Writes(), (Log{WriteOf('a'), WriteOf('b')}));
    EXPECT_EQ(output.QueuedBuffers(), 2u);
    try {
        output.SetMaximumBuffers(3);
        FAIL();
    } catch (const EACMAudioIOError& error) {
        EXPECT_EQ(error.Message(), "Cannot perform this action while active.");
    }
}

// A write while closed throws. After open, a zero-length block writes nothing and leaves the count
// at 0.
TEST_F(AudioOut, EmptyBlockChangesNothingAndAClosedOutputRefusesWrites)
{
    try {
        Write('a');
        FAIL();
    } catch (const EACMAudioIOError& error) {
        EXPECT_EQ(error.Message(), "Cannot perform this action while not active.");
    }
    output.Open();
    output.WriteData("", 0);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(output.QueuedBuffers(), 0u);
}

// A block from the source while closed is dropped. After open, each emitted block is written.
TEST_F(AudioOut, PlaysTheBlocksOfItsSourceOnlyWhileOpen)
{
    Source source;
    output.SetAudioSource(&source);
    source.Emit('x');  // closed: ignored
    output.Open();
    source.Emit('a');
    EXPECT_EQ(Writes(), Log{WriteOf('a')});
}

TEST_F(AudioOut, PlayedBlocksGoToObserversThenTheEvent)
{
    // A local observer that logs the first byte of each block it gets from the output.
    class Observer : public QObject, public IdeAudioInterfaces {
    public:
        explicit Observer(Log& log)
        {
            observer.SetDataHandler([&log](IdeAudioSubject*, const void* data, std::int32_t) {
                log.push_back("observer " + std::string(static_cast<const char*>(data), 1));
            });
        }
        IdeAudioObserver* QueryAudioObserver() override { return &observer; }
        TdeAudioObserver observer{this};
    } observer(log);
    observer.observer.SetAudioSource(&output);
    output.Open();
    Write('a');
    Drain();
    service.CompleteOutput();
    Drain();
    // The observer sees the played block before OnAudioPlayed does.
    EXPECT_EQ(log, (Log{"observer a", "played a 0"}));
}

// SetPaused while closed makes no device call and reads back false. While open it issues OutPause,
// writes still go out, and Close clears the paused state.
TEST_F(AudioOut, PauseActsOnlyWhileOpenAndCloseClearsIt)
{
    output.SetPaused(true);
    EXPECT_FALSE(output.Paused());
    EXPECT_TRUE(service.log.empty());
    output.Open();
    output.SetPaused(true);
    EXPECT_TRUE(output.Paused());
    Write('a');
    EXPECT_EQ(Writes(), Log{WriteOf('a')}) << "blocks are still queued while paused";
    output.Close();
    EXPECT_FALSE(output.Paused());
    EXPECT_EQ(service.log,
              (Log{"OutOpen 4294967295 0", "OutPause", WriteOf('a'), "OutReset", "OutClose"}));
}

// As with input, only the default device opens with 4 in the second field for a compressed format.
// ID 255 returns to the default, as "OutOpen 4294967295" shows.
TEST_F(AudioOut, DefaultDeviceWithACompressedFormatOpensTheDefaultDeviceMapped)
{
    output.SetFormat(testsupport::Mp3Format());
    output.Open();
    output.Close();
    output.SetDeviceID(0);
    output.Open();
    output.Close();
    output.SetDeviceID(255);
    output.SetFormat(testsupport::PcmFormat(1, 2, 48000, 16));
    output.Open();
    EXPECT_EQ(service.log, (Log{"OutOpen 4294967295 4", "OutReset", "OutClose", "OutOpen 0 0",
                                "OutReset", "OutClose", "OutOpen 4294967295 0"}));
}

// Blocks cut off by Close raise no played event; only AfterClose is logged.
TEST_F(AudioOut, BlocksCutShortByCloseAreNotReported)
{
    output.Open();
    Write('a');
    Write('b');
    output.Close();
    Drain();
    EXPECT_EQ(log, Log{"AfterClose"});
}

// After Close, the count keeps its 3 until Drain delivers the old reports. Reports from an earlier
// opening that arrive during a later one leave that later count alone. Only the third opening's
// own report lowers 3 to 2.
TEST_F(AudioOut, LateReportsLowerOnlyTheStaleCount)
{
    output.Open();
    Write('a');
    Write('b');
    Write('c');
    output.Close();
    EXPECT_EQ(output.QueuedBuffers(), 3u) << "kept until the next open";
    Drain();  // opened, three dones of the reset, closed
    EXPECT_EQ(output.QueuedBuffers(), 0u);

    output.Open();
    Write('d');
    output.Close();
    output.Open();
    Write('e');
    Write('f');
    Write('g');
    EXPECT_EQ(output.QueuedBuffers(), 3u);
    Drain();  // the second opening's reports arrive during the third
    EXPECT_EQ(output.QueuedBuffers(), 2u) << "only the third opening's own report counts";
    EXPECT_EQ(log, (Log{"AfterClose", "AfterClose"})) << "no block played";
}

TEST_F(AudioOut, ClosingInsideTheEventEndsPlaybackCleanly)
{
    // Closes only once the last queued block has played, so Close runs inside the final event.
    onPlayed = [this] {
        if (output.QueuedBuffers() == 0)
            output.Close();
    };
    output.Open();
    Write('a');
    Write('b');
    Drain();
    while (service.CompleteOutput())
        Drain();
    EXPECT_EQ(log, (Log{"played a 1", "played b 0", "AfterClose"}));
    EXPECT_TRUE(testsupport::TakeEventErrors().empty());
}

// With a throwing OnAudioPlayed, one of the two blocks completes and the error is collected, and
// QueuedBuffers reads 1.
TEST_F(AudioOut, FailingEventStillReleasesTheBlockButIsNotCounted)
{
    onPlayed = [] { throw EACMError("handler failed"); };
    output.Open();
    Write('a');
    Write('b');
    Drain();
    service.CompleteOutput();
    Drain();
    EXPECT_EQ(testsupport::TakeEventErrors(), Log{"handler failed"});
    EXPECT_EQ(output.QueuedBuffers(), 1u);
    output.Close();  // the released block is not released twice
    EXPECT_EQ(service.log.back(), "OutClose");
}

// The held a and b go out together with c. The first OutWrite (a) fails with NoMem and the write
// throws. The next write sends a, b, c and then d in order, so the log shows a attempted twice and
// four blocks queued.
TEST_F(AudioOut, FailedSendKeepsTheUnsentBlocksInOrderForTheNextWrite)
{
    output.SetBufferCount(2);
    output.Open();
    Write('a');
    Write('b');
    service.FailNext("OutWrite", platform::mmresult::NoMem);
    try {
        Write('c');
        FAIL();
    } catch (const EACMAudioOutError& error) {
        EXPECT_EQ(error.Message(),
                  "Error playing buffer.\r\nThe system is unable to allocate resources.");
    }
    Write('d');
    EXPECT_EQ(Writes(), (Log{WriteOf('a'), WriteOf('a'), WriteOf('b'), WriteOf('c'), WriteOf('d')}))
        << "the first send of a failed; nothing is sent twice or lost";
    EXPECT_EQ(output.QueuedBuffers(), 4u);
}

// A lost device is handled on the event loop: the output closes, fires AfterClose and reports an
// error text.
TEST_F(AudioOut, LostDeviceClosesTheComponentAndReportsAnError)
{
    output.Open();
    Write('a');
    service.LoseDevice();
    Drain();
    EXPECT_FALSE(output.Active());
    EXPECT_EQ(testsupport::TakeEventErrors(),
              Log{"The audio output device is no longer available; playback has stopped."});
    EXPECT_EQ(log, Log{"AfterClose"});
}
