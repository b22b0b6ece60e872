// The control source: conversion of every buffer to 48 kHz 16-bit stereo, the split, the peaks,
// the growing arrays, its own observers and events, and buffers it cannot convert.

#include "deaudio/TdeAudioControlSource.h"
#include "deaudio/deExceptions.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using testsupport::ErrorOf;
using testsupport::PcmFormat;

namespace {

using Samples = std::vector<std::int16_t>;

// Emits buffers in a format of its own, as a wave input does.
class Source : public QObject, public IdeAudioInterfaces {
public:
    // The format is copied in. Tests later assign to `format` to change what the subject reports
    // for the next buffer.
    explicit Source(const TdeWaveFormat& emitted) : format(emitted) {}
    IdeAudioSubject* QueryAudioSubject() override { return &subject; }
    void Emit(const QByteArray& data)
    {
        subject.NotifyObservers(&subject, data.constData(), static_cast<std::int32_t>(data.size()));
    }
    TdeWaveFormat format;
    TdeAudioSubject subject{this, &format};
};

// Records what an observer of the control source receives.
class Sink : public QObject, public IdeAudioInterfaces {
public:
    explicit Sink(std::vector<std::string>& log)
    {
        // Each buffer is copied, and a null pointer gives an empty array. Setting `fail` makes the
        // handler throw after it has recorded the buffer.
        observer.SetDataHandler(
            [this, &log](IdeAudioSubject* sender, const void* data, std::int32_t size) {
                log.push_back("observer");
                lastSender = sender;
                received = data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
                if (fail)
                    throw EACMError("observer failed");
            });
    }
    IdeAudioObserver* QueryAudioObserver() override { return &observer; }

    TdeAudioObserver observer{this};
    IdeAudioSubject* lastSender = nullptr;
    QByteArray received;
    bool fail = false;
};

// Writes each sample as two little-endian bytes.
QByteArray Bytes(const Samples& samples)
{
    QByteArray bytes(static_cast<qsizetype>(samples.size() * 2), '\0');
    qToLittleEndian<std::int16_t>(samples.data(), static_cast<qsizetype>(samples.size()),
                                  bytes.data());
    return bytes;
}

// Copies a span into a vector so it can be compared by value.
Samples Of(std::span<const std::int16_t> samples)
{
    return {samples.begin(), samples.end()};
}

// The arguments are tag, channels, rate and bits, as the other calls show. This format is the
// control source's own target, so buffers in it reach the split without change.
const TdeWaveFormat Pcm48Stereo = PcmFormat(1, 2, 48000, 16);

// A stereo sine pair of `frames` frames at `rate`, left at 8000 and right at 4000 amplitude.
QByteArray StereoSines(int frames, int rate)
{
    Samples samples(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // A 1 kHz tone. Rounding to integers fixes the peaks at 8000 on the left and 4000 on the
        // right, apart from resampling.
        const double phase = 2 * std::numbers::pi * 1000.0 * i / rate;
        samples[2 * i] = static_cast<std::int16_t>(std::lround(8000 * std::sin(phase)));
        samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(4000 * std::sin(phase)));
    }
    return Bytes(samples);
}

class AudioControlSource : public testing::Test {
protected:
    // levels observes source from the start of every test.
    AudioControlSource() { levels.SetAudioSource(&source); }

    Source source{Pcm48Stereo};
    TdeAudioControlSource levels;
};

struct SplitCase {
    const char* name;
    // The block holds interleaved left and right samples. The expected halves follow it in order,
    // and the peaks are magnitudes.
    QByteArray block;  // 48 kHz 16-bit stereo
    Samples left;
    Samples right;
    std::int16_t leftPeak;
    std::int16_t rightPeak;
};

class ControlSourceSplit : public AudioControlSource,
                           public testing::WithParamInterface<SplitCase> {};

}  // namespace

TEST_P(ControlSourceSplit, SplitsTheChannelsAndMeasuresTheirPeaks)
{
    const SplitCase& c = GetParam();
    source.Emit(c.block);
    EXPECT_EQ(levels.FrameCount(), static_cast<std::int32_t>(c.left.size()));
    EXPECT_EQ(Of(levels.LeftData()), c.left);
    EXPECT_EQ(Of(levels.RightData()), c.right);
    EXPECT_EQ(levels.LeftPeak(), c.leftPeak);
    EXPECT_EQ(levels.RightPeak(), c.rightPeak);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ControlSourceSplit,
    testing::Values(
        // -32768 wraps to itself when its magnitude is taken in 16 bits: it never raises a peak.
        SplitCase{"FullScaleBothWays",
                  Bytes({1000, -5, -32768, 32767}),
                  {1000, -32768},
                  {-5, 32767},
                  1000,
                  32767},
        SplitCase{
            "OnlyNegativeFullScale", Bytes({-32768, -32768, 0, 0}), {-32768, 0}, {-32768, 0}, 0, 0},
        SplitCase{"NegativePeaks",
                  Bytes({-20000, 3, 100, -32767}),
                  {-20000, 100},
                  {3, -32767},
                  20000,
                  32767},
        // Whole frames only: the engine keeps the 3 bytes of a partial frame.
        SplitCase{"PartialFrame", Bytes({7, -8, 9, 0}).left(7), {7}, {-8}, 7, 8}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Probe exposes the protected Split so it can be called directly, with no conversion. Of the 7
// bytes, one 4-byte frame is used and 3 are ignored.
TEST(ControlSourceSplitAlone, IgnoresTheBytesOfAPartialFrame)
{
    struct Probe : TdeAudioControlSource {
        using TdeAudioControlSource::Split;
    } probe;
    const QByteArray block = Bytes({-300, 200, 11, 0});
    probe.Split(block.constData(), 7);
    EXPECT_EQ(probe.FrameCount(), 1);
    EXPECT_EQ(Of(probe.LeftData()), Samples{-300});
    EXPECT_EQ(Of(probe.RightData()), Samples{200});
    EXPECT_EQ(probe.LeftPeak(), 300);
    EXPECT_EQ(probe.RightPeak(), 200);
}

// Each byte minus 0x80, times 256: 0x8A gives 10·256 = 2560, 0x4E gives -50·256 = -12800, and 0xC8
// gives 72·256 = 18432.
TEST_F(AudioControlSource, ConvertsOtherFormatsToSixteenBitStereoFirst)
{
    // 8-bit mono: 0x80 is silence, one step is 256 in 16 bits; both channels carry the one.
    source.format = PcmFormat(1, 1, 48000, 8);
    source.Emit(QByteArray("\x8A\x4E\xC8", 3));
    const Samples expected{2560, -12800, 18432};
    EXPECT_EQ(Of(levels.LeftData()), expected);
    EXPECT_EQ(Of(levels.RightData()), expected);
    EXPECT_EQ(levels.LeftPeak(), 18432);
    EXPECT_EQ(levels.RightPeak(), 18432);
}

TEST_F(AudioControlSource, RebuildsTheEngineForEveryBufferSoNoStateCarriesOver)
{
    // 1/6 s at 44.1 kHz, resampled to 48 kHz: the same buffer twice gives the same result,
    // which a resampler that kept its history from the first would not.
    source.format = PcmFormat(1, 2, 44100, 16);
    // 7350 frames at 44.1 kHz are a sixth of a second. At 48 kHz that is about 8000 frames, which
    // the bounds allow for.
    const QByteArray buffer = StereoSines(7350, 44100);
    source.Emit(buffer);
    const Samples first = Of(levels.LeftData());
    EXPECT_GT(levels.FrameCount(), 7000);
    EXPECT_LE(levels.FrameCount(), 8000);
    EXPECT_NEAR(levels.LeftPeak(), 8000, 100);
    EXPECT_NEAR(levels.RightPeak(), 4000, 50);
    source.Emit(buffer);
    EXPECT_EQ(Of(levels.LeftData()), first);

    // A change of the sender's format needs nothing more.
    source.format = Pcm48Stereo;
    source.Emit(Bytes({5, 6}));
    EXPECT_EQ(Of(levels.LeftData()), Samples{5});
}

TEST_F(AudioControlSource, ArraysGrowToFitAndNeverShrink)
{
    source.Emit(StereoSines(1000, 48000));
    // The left array is filled to 1000 frames first, so the later four-sample buffer fits in it.
    const std::int16_t* storage = levels.LeftData().data();
    source.Emit(Bytes({1, 2, 3, 4}));
    EXPECT_EQ(levels.LeftData().data(), storage) << "a smaller buffer reuses the arrays";
    EXPECT_EQ(Of(levels.RightData()), (Samples{2, 4}));
    const QByteArray larger = StereoSines(3000, 48000);
    source.Emit(larger);
    EXPECT_EQ(levels.FrameCount(), 3000);
    // The last frame of 3000 starts at byte 2999·4 = 11996, and its right sample is at 11998.
    EXPECT_EQ(levels.LeftData()[2999], qFromLittleEndian<std::int16_t>(larger.constData() + 11996));
    EXPECT_EQ(levels.RightData()[2999],
              qFromLittleEndian<std::int16_t>(larger.constData() + 11998));
}

TEST_F(AudioControlSource, AnEmptyResultClearsCountAndPeaksAndIsStillReported)
{
    std::vector<std::string> log;
    Sink sink(log);
    sink.observer.SetAudioSource(&levels);
    // The event names the control source as sender. Per buffer, the log shows the observers before
    // the event.
    levels.SetOnDataChanged([&](QObject* sender) {
        EXPECT_EQ(sender, &levels);
        log.push_back("changed");
    });
    source.Emit(Bytes({1000, 2000}));
    EXPECT_EQ(sink.received, Bytes({1000, 2000}));
    // Three bytes are less than one 4-byte frame. Observers are still called, with no data, and
    // the event still fires.
    source.Emit(QByteArray("\x01\x02\x03", 3));  // less than one frame: the engine yields nothing
    EXPECT_EQ(levels.FrameCount(), 0);
    EXPECT_EQ(levels.LeftPeak(), 0);
    EXPECT_EQ(levels.RightPeak(), 0);
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(log, (std::vector<std::string>{"observer", "changed", "observer", "changed"}));
}

TEST_F(AudioControlSource, HandsItsObserversTheConvertedAudioInItsOwnFormat)
{
    std::vector<std::string> log;
    Sink sink(log);
    sink.observer.SetAudioSource(&levels);
    source.format = PcmFormat(1, 1, 48000, 16);
    // Mono becomes stereo by duplicating each sample. The sink sees the control source's own
    // format as the sender's format, not the source's.
    source.Emit(Bytes({-7, 300}));
    EXPECT_EQ(sink.received, Bytes({-7, -7, 300, 300}));
    ASSERT_NE(sink.lastSender, nullptr);
    EXPECT_TRUE(sink.lastSender->GetFormat().IsEqual(Pcm48Stereo));
    EXPECT_EQ(sink.lastSender->QueryAudioObserver(), levels.QueryAudioObserver());
}

TEST_F(AudioControlSource, OffersTheFailuresOfItsObserversToOnObserverError)
{
    std::vector<std::string> log;
    Sink sink(log);
    sink.observer.SetAudioSource(&levels);
    sink.fail = true;
    int changed = 0;
    levels.SetOnDataChanged([&](QObject*) { ++changed; });
    // Without a handler on the control source, the observer's error comes out of the source's Emit
    // and the data-changed event is skipped.
    EXPECT_EQ(ErrorOf([&] { source.Emit(Bytes({1, 2})); }), "observer failed");
    EXPECT_EQ(changed, 0) << "the failure ended the pass before the event";

    std::vector<std::string> offered;
    levels.SetOnObserverError([&](IdeAudioSubject* sender, IdeAudioObserver* observer,
                                  platform::Exception& error, bool& raiseException) {
        EXPECT_EQ(sender, levels.QueryAudioSubject());
        EXPECT_EQ(observer, &sink.observer);
        offered.push_back(error.Message());
        raiseException = false;
    });
    // Once a handler clears the flag, the same failure is only offered, and the event fires.
    EXPECT_EQ(ErrorOf([&] { source.Emit(Bytes({1, 2})); }), "(no error)");
    EXPECT_EQ(offered, std::vector<std::string>{"observer failed"});
    EXPECT_EQ(changed, 1);
}

TEST_F(AudioControlSource, ABufferItCannotConvertKeepsThePreviousDataAndReachesTheSender)
{
    int changed = 0;
    levels.SetOnDataChanged([&](QObject*) { ++changed; });
    source.Emit(Bytes({1000, -2000, 3, 4}));

    std::vector<std::string> offered;
    // A conversion failure comes from levels acting as an observer, so it is offered to the
    // source's handler, with levels' observer as the failing observer.
    source.subject.SetOnObserverError([&](IdeAudioSubject* sender, IdeAudioObserver* observer,
                                          platform::Exception& error, bool& raiseException) {
        EXPECT_EQ(sender, &source.subject);
        EXPECT_EQ(observer, levels.QueryAudioObserver());
        offered.push_back(error.Message());
        raiseException = false;
    });
    source.format = PcmFormat(0x1234, 2, 48000, 16);  // a tag no codec knows
    source.Emit(Bytes({5, 6, 7, 8}));
    EXPECT_EQ(offered, std::vector<std::string>{"The requested operation cannot be performed."});
    EXPECT_EQ(changed, 1);
    // The failed buffer leaves the first buffer's two frames and peaks in place: left 1000 and 3,
    // right -2000 and 4, so the peaks are 1000 and 2000. The event does not fire again.
    EXPECT_EQ(levels.FrameCount(), 2);
    EXPECT_EQ(Of(levels.LeftData()), (Samples{1000, 3}));
    EXPECT_EQ(levels.LeftPeak(), 1000);
    EXPECT_EQ(levels.RightPeak(), 2000);

    // Without a handler the failure reaches the emitter; a good buffer works again afterwards.
    source.subject.SetOnObserverError(nullptr);
    // With no handler, the conversion error leaves the source's Emit. A following good buffer is
    // handled normally, so the event count rises to 2 and the right peak is 6.
    EXPECT_THROW(source.Emit(Bytes({5, 6, 7, 8})), EACMConversionError);
    source.format = Pcm48Stereo;
    source.Emit(Bytes({5, 6}));
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(levels.RightPeak(), 6);
}
