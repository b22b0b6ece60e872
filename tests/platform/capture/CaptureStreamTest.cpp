/*
 * Tests the capture stream on a scripted device that the test drives by hand: Feed pushes audio,
 * Fail makes the device fail, and refuseStart makes Start throw. The stream owns the device, while
 * ScriptedStream keeps a raw pointer to it for the test. The tests cover the order in which
 * formats are probed and a one-second ring that drops the oldest audio. They also cover reads that
 * wait for audio or pad with silence, and a data-ready handler called on the application thread,
 * which may stop the stream or throw.
 */
#include "platform/capture/CaptureStream.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/ScriptedCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using platform::capture::CaptureFormat;
using platform::capture::CaptureStream;
using testsupport::ScriptedCaptureDevice;

namespace {

// A stream on a scripted device that the test keeps a handle on.
struct ScriptedStream {
    // The device is created, its pointer kept, then ownership moves into the stream; `device` is
    // valid only while `stream` lives. An empty acceptance takes every format, giving the 56 of
    // the first test.
    explicit ScriptedStream(ScriptedCaptureDevice::Acceptance accepts = {})
    {
        auto owned = std::make_unique<ScriptedCaptureDevice>(std::move(accepts));
        device = owned.get();
        stream = std::make_unique<CaptureStream>(std::move(owned));
    }
    ScriptedCaptureDevice* device;
    std::unique_ptr<CaptureStream> stream;
};

// A format that is not in the list gives formats.size(), an index one past the end.
int IndexOf(const CaptureStream& stream, CaptureFormat format)
{
    const auto& formats = stream.Formats();
    return static_cast<int>(std::find(formats.begin(), formats.end(), format) - formats.begin());
}

// Pumps the event loop for the given time so that queued handler calls run on this thread;
// sleeping 1 ms between passes keeps the loop from spinning.
void RunEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

}  // namespace

TEST(CaptureStream, ProbesRatesThenBitsThenChannels)
{
    ScriptedStream all;
    const auto& formats = all.stream->Formats();
    // 56 = 7 rates × 4 sample sizes × 2 channel counts. Channels vary fastest, then bits, then
    // rate, so each rate takes 8 entries and formats[8] starts the second rate.
    ASSERT_EQ(formats.size(), 56u);
    EXPECT_EQ(formats[0], (CaptureFormat{8000, 8, 1}));
    EXPECT_EQ(formats[1], (CaptureFormat{8000, 8, 2}));
    EXPECT_EQ(formats[2], (CaptureFormat{8000, 16, 1}));
    EXPECT_EQ(formats[8], (CaptureFormat{11025, 8, 1}));
    EXPECT_EQ(formats[55], (CaptureFormat{96000, 32, 2}));

    ScriptedStream sixteenBit([](const CaptureFormat& f) { return f.BitsPerSample == 16; });
    // Accepting only 16-bit leaves one sample size: 7 rates × 2 channel counts = 14.
    EXPECT_EQ(sixteenBit.stream->Formats().size(), 14u);
}

TEST(CaptureStream, ErrorsOfOpeningAndStarting)
{
    try {
        // A stream without a device throws at construction.
        CaptureStream stream(nullptr);
        FAIL();
    } catch (const platform::capture::ESoundCaptureStreamError& error) {
        EXPECT_EQ(error.Message(), "DirectSoundCapture cannot be initialized");
    }
    ScriptedStream s;
    s.device->refuseStart = true;
    try {
        s.stream->Start();
        FAIL();
    } catch (const platform::capture::ESoundCaptureStreamError& error) {
        EXPECT_EQ(error.Message(), "Sound Capture Buffer cannot be made");
    }
    // A failed Start leaves the stream not capturing.
    EXPECT_FALSE(s.stream->Capturing());
    // An index past the list is accepted here and only checked by Start, which throws the list
    // error naming it.
    s.stream->SetFormatIndex(99);
    try {
        s.stream->Start();
        FAIL();
    } catch (const platform::ListIndexError& error) {
        EXPECT_EQ(error.Message(), "List index out of bounds (99)");
    }
}

TEST(CaptureStream, RingHoldsOneSecondAndReadsAreExact)
{
    ScriptedStream s;
    s.stream->SetFormatIndex(IndexOf(*s.stream, {8000, 8, 1}));  // a ring of 8000 bytes
    s.stream->Start();
    EXPECT_EQ(s.device->started, (CaptureFormat{8000, 8, 1}));
    QByteArray audio(10000, '\0');
    for (int i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<char>(i * 7);
    s.device->Feed(audio.left(1000));
    EXPECT_EQ(s.stream->AvailableBytes(), 1000);
    QByteArray read(600, '\0');
    EXPECT_EQ(s.stream->Read(read.data(), read.size()), 600);
    EXPECT_EQ(read, audio.left(600));
    EXPECT_EQ(s.stream->AvailableBytes(), 400);

    // Falling more than a second behind loses the oldest audio, never the newest.
    s.device->Feed(audio.mid(1000));
    // 10000 bytes fed and 600 read leaves 9400 waiting, but the ring holds 8000, so the 1400
    // oldest bytes are dropped and the last 8000 of the audio remain.
    EXPECT_EQ(s.stream->AvailableBytes(), 8000);
    EXPECT_EQ(s.stream->OverrunBytes(), 1400);
    QByteArray rest(8000, '\0');
    s.stream->Read(rest.data(), rest.size());
    EXPECT_EQ(rest, audio.right(8000));
}

TEST(CaptureStream, ReadFillsWhatAFailedDeviceCannotDeliverWithSilence)
{
    ScriptedStream s;
    s.stream->SetFormatIndex(IndexOf(*s.stream, {8000, 8, 1}));
    s.stream->Start();
    s.device->Feed(QByteArray(40, '\x11'));
    s.device->Fail();
    QByteArray read(100, '\0');
    // The 40 fed bytes come first, and the 60 that the failed device cannot deliver are padded, so
    // Read still returns the full 100.
    EXPECT_EQ(s.stream->Read(read.data(), read.size()), 100);
    EXPECT_EQ(read, QByteArray(40, '\x11') + QByteArray(60, '\x80')) << "8-bit silence is 128";
}

TEST(CaptureStream, ReadStartsCapture)
{
    ScriptedStream s;
    s.stream->SetFormatIndex(IndexOf(*s.stream, {44100, 16, 2}));
    char buffer[4];
    QThread* feeder = QThread::create([&] {
        QThread::msleep(100);
        s.device->Feed(QByteArray("abcd", 4));
    });
    feeder->start();
    // Read on a stream that was never started starts it and blocks until the feeder thread's 4
    // bytes arrive about 100 ms later.
    EXPECT_EQ(s.stream->Read(buffer, 4), 4);
    feeder->wait();
    delete feeder;
    EXPECT_TRUE(s.stream->Capturing());
    EXPECT_EQ(QByteArray(buffer, 4), "abcd") << "waited for the audio in steps";
}

TEST(CaptureStream, DataReadyRunsOnTheStreamsThreadOnlyWhenAudioWaits)
{
    ScriptedStream s;
    s.stream->SetFormatIndex(IndexOf(*s.stream, {44100, 16, 2}));
    int calls = 0;
    s.stream->SetOnDataReady([&](CaptureStream& sender) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_EQ(&sender, s.stream.get());
        ++calls;
        // The handler reads everything that is waiting, so one feed leads to one call.
        QByteArray all(sender.AvailableBytes(), '\0');
        sender.Read(all.data(), all.size());
    });
    s.stream->Start();
    RunEventsFor(100);
    EXPECT_EQ(calls, 0) << "nothing captured, nothing to say";
    s.device->Feed(QByteArray(400, 'x'));
    RunEventsFor(100);
    EXPECT_EQ(calls, 1);
    // After Stop, newly fed audio no longer triggers the handler.
    s.stream->Stop();
    s.device->Feed(QByteArray(400, 'x'));
    RunEventsFor(60);
    EXPECT_EQ(calls, 1) << "no notification after a stop";
}

TEST(CaptureStream, StopFromInsideTheHandlerEndsTheWorkerWithoutDeadlock)
{
    ScriptedStream s;
    s.stream->SetFormatIndex(IndexOf(*s.stream, {44100, 16, 2}));
    int calls = 0;
    s.stream->SetOnDataReady([&](CaptureStream& sender) {
        ++calls;
        // Stop is called on the application thread from inside the handler and must end the worker
        // without waiting on this very call.
        sender.Stop();
    });
    s.stream->Start();
    s.device->Feed(QByteArray(400, 'x'));
    RunEventsFor(100);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.stream->Capturing());
    EXPECT_FALSE(s.device->Running());
    s.stream->Start();  // and it starts again, joining the finished worker
    s.device->Feed(QByteArray(400, 'x'));
    RunEventsFor(100);
    EXPECT_EQ(calls, 2);
}

TEST(CaptureStream, FailingHandlerEndsNotificationsButNotCapture)
{
    ScriptedStream s;
    s.stream->SetFormatIndex(IndexOf(*s.stream, {44100, 16, 2}));
    int calls = 0;
    s.stream->SetOnDataReady([&](CaptureStream&) {
        ++calls;
        throw platform::Exception("handler failed");
    });
    s.stream->Start();
    s.device->Feed(QByteArray(400, 'x'));
    // Clearing just before pumping the events keeps reports from earlier tests out of the
    // comparison.
    testsupport::ReportedErrors().clear();
    RunEventsFor(200);
    EXPECT_EQ(testsupport::ReportedErrors(), QStringList{"handler failed"})
        << "on to the application's error report";
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s.stream->Capturing());
    EXPECT_TRUE(s.device->Running());
}

TEST(CaptureStream, DestroyingARunningStreamDoesNotHang)
{
    ScriptedStream s;
    s.stream->SetFormatIndex(0);
    s.stream->SetOnDataReady([](CaptureStream&) {});
    s.stream->Start();
    s.device->Feed(QByteArray(400, 'x'));
    QThread::msleep(50);  // a call is most likely queued and waiting for the event loop
    // Destroying the stream while its worker runs, with fresh audio and a handler set, must return
    // without hanging.
    s.stream.reset();
    RunEventsFor(30);  // the queued call dies with the stream
}
