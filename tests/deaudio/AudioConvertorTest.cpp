// The conversion engine: chains, the stream-conversion loop, blocks, events, rebuilds, errors.

#include "deaudio/TdeAudioConvertor.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deReadRate.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/MemoryStream.h"
#include "tests/deaudio/CodecFormats.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::CodecFormatFor;
using testsupport::ErrorOf;
using testsupport::Mp3Format;
using testsupport::PcmFormat;
namespace tags = platform::codecs::tags;

namespace {

// A memory stream that logs the size of each read.
class ReadLoggingStream : public platform::MemoryStream {
public:
    using MemoryStream::MemoryStream;
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        reads.push_back(count);
        return MemoryStream::Read(buffer, count);
    }
    std::vector<std::int64_t> reads;
};

// Collects what a convertor delivers through its event.
struct Collector {
    explicit Collector(TdeAudioConvertor& convertor)
    {
        convertor.SetOnAudioConverted(
            [this](QObject*, const void* data, std::int32_t size, bool& abort) {
                blocks.push_back(size);
                output.append(static_cast<const char*>(data), size);
                if (abortAfter > 0 && static_cast<int>(blocks.size()) >= abortAfter)
                    abort = true;
            });
        convertor.SetOnAudioStreamConverted([this](QObject*) { ++streamEnds; });
    }
    std::vector<std::int32_t> blocks;
    QByteArray output;
    int abortAfter = 0;
    int streamEnds = 0;
};

// Emits blocks in a format of its own, as a wave input does.
class Source : public QObject, public IdeAudioInterfaces {
public:
    IdeAudioSubject* QueryAudioSubject() override { return &subject; }
    void Emit(const QByteArray& data)
    {
        subject.NotifyObservers(&subject, data.constData(), static_cast<std::int32_t>(data.size()));
    }
    TdeWaveFormat format;
    TdeAudioSubject subject{this, &format};
};

const TdeWaveFormat Pcm44Stereo = PcmFormat(1, 2, 44100, 16);

}  // namespace

struct ChainCase {
    const char* name;
    TdeWaveFormat in;
    TdeWaveFormat out;
    std::vector<TdeWaveFormat> expected;  // the whole chain, source first
};

class ConvertorChains : public testing::TestWithParam<ChainCase> {};

TEST_P(ConvertorChains, BuildsTheShortestChainThroughSuggestedPcm)
{
    const ChainCase& c = GetParam();
    TdeAudioConvertor convertor;
    convertor.SetFormatIn(c.in);
    convertor.SetFormatOut(c.out);
    convertor.Open();
    ASSERT_EQ(convertor.ChainFormatCount(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(convertor.StageCount(), convertor.ChainFormatCount() - 1);
    // An intermediate is a copy of its predecessor with the suggested record on top, so the
    // records are compared (the bytes behind them are the predecessor's).
    const auto record = [](const TdeWaveFormat& format) {
        return platform::codecs::WaveFormat::Parse(
            {format.WaveFormatEx(), TdeWaveFormat::BufferSize});
    };
    for (int i = 0; i < convertor.ChainFormatCount(); ++i)
        EXPECT_EQ(record(convertor.ChainFormat(i)), record(c.expected[i]))
            << i << ": " << convertor.ChainFormat(i).Description();
    for (int i = 0; i < convertor.StageCount(); ++i)
        EXPECT_TRUE(convertor.Stage(i).IsOpen());
}

namespace {

TdeWaveFormat Mp3At(std::uint32_t rate, std::uint16_t channels)
{
    return CodecFormatFor(PcmFormat(1, channels, rate, 16), tags::MpegLayer3);
}
TdeWaveFormat ImaAt(std::uint32_t rate, std::uint16_t channels)
{
    return CodecFormatFor(PcmFormat(1, channels, rate, 16), tags::ImaAdpcm);
}

// The MP3 format of the lowest bit rate the codec service encodes at this rate and channels.
TdeWaveFormat Mp3Lowest(std::uint32_t rate, std::uint16_t channels)
{
    std::vector<platform::codecs::FormatEntry> formats;
    EXPECT_EQ(platform::codecs::EnumerateFormats(
                  tags::MpegLayer3, platform::codecs::FormatRestriction::Output, formats),
              platform::mmresult::NoError);
    TdeWaveFormat lowest;
    std::uint32_t lowestRate = UINT32_MAX;
    for (const auto& entry : formats) {
        const auto record = platform::codecs::WaveFormat::Parse(entry.record).value();
        if (record.samplesPerSec == rate && record.channels == channels
            && record.avgBytesPerSec < lowestRate) {
            lowestRate = record.avgBytesPerSec;
            record.WriteTo({lowest.WaveFormatEx(), TdeWaveFormat::BufferSize});
        }
    }
    return lowest;
}

// 16-bit PCM of 12 channels at 48 kHz in a 0xFFFE record: 7.1 with four height speakers.
TdeWaveFormat Height12()
{
    platform::codecs::WaveFormat record = platform::codecs::PcmWaveFormat(tags::Pcm, 12, 48000, 16);
    record.channelMask = 0x2D63F;
    TdeWaveFormat format;
    record.WriteTo({format.WaveFormatEx(), TdeWaveFormat::BufferSize});
    return format;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Shapes, ConvertorChains,
    testing::Values(
        ChainCase{"SamePcm", Pcm44Stereo, Pcm44Stereo, {Pcm44Stereo, Pcm44Stereo}},
        ChainCase{"PcmToPcm",
                  Pcm44Stereo,
                  PcmFormat(1, 1, 22050, 8),
                  {Pcm44Stereo, PcmFormat(1, 1, 22050, 8)}},
        ChainCase{"Decode", Mp3Format(), Pcm44Stereo, {Mp3Format(), Pcm44Stereo}},
        ChainCase{"DecodeThenResample",
                  Mp3Format(),
                  PcmFormat(1, 1, 22050, 16),
                  {Mp3Format(), Pcm44Stereo, PcmFormat(1, 1, 22050, 16)}},
        // The source's PCM is the source itself and is not added twice.
        ChainCase{"ResampleThenEncode",
                  PcmFormat(1, 2, 48000, 16),
                  ImaAt(44100, 1),
                  {PcmFormat(1, 2, 48000, 16), PcmFormat(1, 1, 44100, 16), ImaAt(44100, 1)}},
        ChainCase{"DecodeResampleEncode",
                  Mp3At(44100, 2),
                  ImaAt(22050, 1),
                  {Mp3At(44100, 2), Pcm44Stereo, PcmFormat(1, 1, 22050, 16), ImaAt(22050, 1)}},
        ChainCase{"Transcode",
                  ImaAt(44100, 2),
                  Mp3At(44100, 2),
                  {ImaAt(44100, 2), Pcm44Stereo, Mp3At(44100, 2)}},
        // The speaker positions of many channels survive to the stage that mixes them down.
        ChainCase{"MixDownThenEncode",
                  Height12(),
                  Mp3At(48000, 2),
                  {Height12(), PcmFormat(1, 2, 48000, 16), Mp3At(48000, 2)}}),
    [](const testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

TEST(AudioConvertor, RefusesConversionsWithoutAChainAndStaysInactive)
{
    TdeAudioConvertor convertor;
    TdeWaveFormat decodeOnly;  // MP3 at 8 kHz and 160 kBit/s: decoded, never encoded
    const auto mp3 = platform::codecs::WaveFormat::Parse(
        {Mp3At(8000, 1).WaveFormatEx(), TdeWaveFormat::BufferSize});
    platform::codecs::WaveFormat record = *mp3;
    record.avgBytesPerSec = 160 * 125;
    record.WriteTo({decodeOnly.WaveFormatEx(), TdeWaveFormat::BufferSize});
    convertor.SetFormatOut(decodeOnly);
    EXPECT_EQ(ErrorOf([&] { convertor.Open(); }), "Conversion not possible.");
    EXPECT_FALSE(convertor.Active());

    // A tag no driver knows gets no suggestion: the service's own text.
    convertor.SetFormatOut(PcmFormat(0x1234, 2, 44100, 16));
    EXPECT_EQ(ErrorOf([&] { convertor.Open(); }), "The requested operation cannot be performed.");
    convertor.SetFormatIn(PcmFormat(0x1234, 2, 44100, 16));
    convertor.SetFormatOut(Pcm44Stereo);
    EXPECT_EQ(ErrorOf([&] { convertor.Open(); }), "The requested operation cannot be performed.");
    EXPECT_FALSE(convertor.Active());

    // Channels the codec service cannot take or mix: it says why.
    convertor.SetFormatIn(PcmFormat(1, 10, 48000, 16));
    convertor.SetFormatOut(Mp3At(48000, 2));
    EXPECT_EQ(ErrorOf([&] { convertor.Open(); }),
              "Conversion not possible.\nThe 10 channels of the audio have no speaker positions, "
              "so they cannot be mixed to stereo.");
    convertor.SetFormatIn(PcmFormat(1, 100, 48000, 16));
    EXPECT_EQ(ErrorOf([&] { convertor.Open(); }),
              "Conversion not possible.\nThe audio has 100 channels; at most 64 can be converted.");
    EXPECT_EQ(convertor.FormatIn().Description(), "PCM: 48.000 kHz, 16 Bit, 100 Channels");
    TdeWaveFormat suggested;
    EXPECT_EQ(ErrorOf([&] { suggested.AssignSuggestedPCM(convertor.FormatIn()); }),
              "Conversion not possible.\nThe audio has 100 channels; at most 64 can be converted.");
    EXPECT_FALSE(convertor.Active());
}

TEST(AudioConvertor, StateErrorsCarryTheirTexts)
{
    TdeAudioConvertor convertor;
    const std::string notActive = "Cannot perform this action while not active.";
    const std::string active = "Cannot perform this action while active.";
    platform::MemoryStream stream;
    EXPECT_EQ(ErrorOf([&] { convertor.Close(); }), notActive);
    EXPECT_EQ(ErrorOf([&] { convertor.ConvertBuffer("ab", 2); }), notActive);
    EXPECT_EQ(ErrorOf([&] { convertor.ConvertStream(stream); }), notActive);
    EXPECT_EQ(ErrorOf([&] { convertor.ResetStages(); }), notActive);
    convertor.SetActive(true);
    EXPECT_EQ(ErrorOf([&] { convertor.Open(); }), active);
    EXPECT_EQ(ErrorOf([&] { convertor.SetRequestRealTime(true); }), active);
    EXPECT_FALSE(convertor.RequestRealTime());
    // A format written while active waits for the next Open.
    convertor.SetFormatOut(PcmFormat(1, 1, 8000, 8));
    EXPECT_TRUE(convertor.ChainFormat(1).IsEqual(TdeWaveFormat()));
    convertor.SetActive(false);
    convertor.SetActive(false);  // the current value does nothing
    EXPECT_EQ(convertor.StageCount(), 0);
    EXPECT_TRUE(convertor.Set8087FPUFlag());

    TMiniConvertor stage(Pcm44Stereo, Pcm44Stereo);
    EXPECT_EQ(ErrorOf([&] { stage.Convert("ab", 2, 0); }), notActive);
    stage.Open(false);
    EXPECT_EQ(ErrorOf([&] { stage.Open(false); }), active);
    try {
        stage.Open(false);
    } catch (const EACMConversionError&) {
        ADD_FAILURE() << "a stage opened twice is an EACMError, not a conversion error";
    } catch (const EACMError&) {
    }
}

TEST(AudioConvertor, APreparedStageRefusesMoreThanItsBufferHolds)
{
    TMiniConvertor stage(Pcm44Stereo, PcmFormat(1, 1, 44100, 16));
    stage.Open(false);
    const QByteArray block = testsupport::SinePcm16(44100, 2, 1000);
    EXPECT_GT(stage.Convert(block.constData(), block.size(), 0), 0);
    ASSERT_TRUE(stage.IsPrepared());
    EXPECT_EQ(stage.InputCapacity(), 3 * block.size());
    const QByteArray tooLarge = testsupport::SinePcm16(44100, 2, 3001);
    try {
        stage.Convert(tooLarge.constData(), tooLarge.size(), 0);
        FAIL();
    } catch (const EACMConversionError& error) {
        EXPECT_EQ(error.Message(), "Audio is too large to fit into conversion buffer");
    }
    EXPECT_EQ(stage.HeldBytes(), 0) << "nothing was taken in";
    stage.ResetBuffers();
    EXPECT_FALSE(stage.IsPrepared());
    EXPECT_GT(stage.Convert(tooLarge.constData(), tooLarge.size(), 0), 0);
}

// Ten seconds of input are read as 2a, 2a, 2a and the last 4a, up to four seconds in one read,
// with the end flushed in the read that reaches it (exactly two seconds included).
TEST(AudioConvertor, ConvertStreamReadsTwoSecondsAtATimeAndTheRestInOne)
{
    const TdeWaveFormat in = PcmFormat(1, 2, 8000, 16);
    const std::int64_t a = in.AvgBytesPerSec();
    struct Case {
        std::int64_t bytes;
        std::vector<std::int64_t> reads;
    };
    for (const Case& c : std::vector<Case>{{10 * a, {2 * a, 2 * a, 2 * a, 4 * a}},
                                           {9 * a + 4, {2 * a, 2 * a, 2 * a, 3 * a + 4}},
                                           {4 * a, {4 * a}},
                                           {3 * a, {3 * a}},
                                           {2 * a, {2 * a}},
                                           {0, {}}}) {
        SCOPED_TRACE(c.bytes);
        TdeAudioConvertor convertor;
        convertor.SetFormatIn(in);
        convertor.SetFormatOut(CodecFormatFor(in, tags::ImaAdpcm));
        Collector collector(convertor);
        convertor.Open();
        const int frames = static_cast<int>(c.bytes / 4);
        ReadLoggingStream source(testsupport::SinePcm16(8000, 2, frames));
        convertor.ConvertStream(source);
        EXPECT_EQ(source.reads, c.reads);
        EXPECT_EQ(collector.blocks.size(), c.reads.size());
        EXPECT_EQ(collector.streamEnds, 1);
        // The end encoded the last partial block: 505 samples per 256-byte block of stereo.
        const int blocks = (frames + 504) / 505;
        EXPECT_EQ(collector.output.size(), blocks * 512);
    }
}

// Reads follow from what the conversion uses, never from the data rate a file claims.
TEST(AudioConvertor, ReadSizesFollowTheFormatNotTheDataRateAFileClaims)
{
    const auto claiming = [](TdeWaveFormat format, std::uint32_t avgBytesPerSec) {
        format.SetAvgBytesPerSec(avgBytesPerSec);
        return format;
    };
    const TdeWaveFormat ima = ImaAt(8000, 1);  // 256-byte blocks, 4055 bytes/s
    const TdeWaveFormat gsm = CodecFormatFor(PcmFormat(1, 1, 8000, 16), tags::Gsm610);
    struct Case {
        const char* name;
        TdeWaveFormat format;
        std::int64_t expected;
    };
    for (const Case& c : std::vector<Case>{
             {"Pcm", Pcm44Stereo, 176400},
             {"PcmClaimingTooMuch", claiming(Pcm44Stereo, 0xFFFFFFF0), 176400},
             {"PcmClaimingNothing", claiming(Pcm44Stereo, 0), 176400},
             {"FloatAtItsLargest", PcmFormat(3, 8, 384000, 64), 1 << 20},
             {"PcmAtItsSmallest", PcmFormat(1, 1, 1000, 8), 1024},
             {"Ima", ima, 4055},
             {"ImaClaimingTooMuch", claiming(ima, 256u << 20), 4000},
             {"Gsm", gsm, 1625},
             {"Mp3", Mp3Format(), 16000},
             {"Mp3ClaimingNothing", claiming(Mp3Format(), 0), 44100},
             {"Mp3ClaimingAByte", claiming(Mp3Format(), 1), 44100},
             {"NoRate", claiming(PcmFormat(0x1234, 2, 0, 16), 0), 1024},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadBytesPerSecond(c.format), c.expected);
    }

    // A stream conversion reads two seconds at a time whatever the file claims, and never holds
    // more than the source.
    for (const std::uint32_t claim : {0u, 1u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(claim);
        TdeAudioConvertor convertor;
        const TdeWaveFormat in = PcmFormat(1, 2, 8000, 16);
        convertor.SetFormatIn(claiming(in, claim));
        convertor.SetFormatOut(PcmFormat(1, 1, 8000, 16));
        Collector collector(convertor);
        convertor.Open();
        ReadLoggingStream source(testsupport::SinePcm16(8000, 2, 8000 * 10));
        convertor.ConvertStream(source);
        const std::int64_t a = 32000;
        EXPECT_EQ(source.reads, (std::vector<std::int64_t>{2 * a, 2 * a, 2 * a, 4 * a}));
        EXPECT_EQ(collector.output.size(), 8000 * 10 * 2);
    }
    TdeAudioConvertor convertor;
    convertor.SetFormatIn(claiming(ima, 256u << 20));
    convertor.SetFormatOut(PcmFormat(1, 1, 8000, 16));
    convertor.Open();
    ReadLoggingStream small(QByteArray(1024, '\x11'));
    convertor.ConvertStream(small);
    EXPECT_EQ(small.reads, std::vector<std::int64_t>{1024});
}

TEST(AudioConvertor, AbortAfterTheFirstBlockEndsTheStreamThere)
{
    TdeAudioConvertor convertor;
    convertor.SetFormatIn(Pcm44Stereo);
    convertor.SetFormatOut(PcmFormat(1, 1, 44100, 16));
    Collector collector(convertor);
    collector.abortAfter = 1;
    convertor.Open();
    ReadLoggingStream source(testsupport::SinePcm16(44100, 2, 44100 * 10));
    convertor.ConvertStream(source);
    EXPECT_EQ(source.reads.size(), 1u);
    EXPECT_EQ(collector.blocks.size(), 1u);
    EXPECT_EQ(collector.streamEnds, 1);
}

TEST(AudioConvertor, TheStreamEndEventFiresAlsoWhenAHandlerFails)
{
    TdeAudioConvertor convertor;
    convertor.SetFormatIn(Pcm44Stereo);
    convertor.SetFormatOut(Pcm44Stereo);
    int ends = 0;
    convertor.SetOnAudioConverted([](QObject*, const void*, std::int32_t, bool&) {
        throw EACMAudioStreamError("disk full");
    });
    convertor.SetOnAudioStreamConverted([&](QObject*) { ++ends; });
    convertor.Open();
    platform::MemoryStream source(testsupport::SinePcm16(44100, 2, 44100));
    EXPECT_EQ(ErrorOf([&] { convertor.ConvertStream(source); }), "disk full");
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(convertor.Active());
}

// Less than one output block gives no delivery; the next block converts both.
TEST(AudioConvertor, ABlockTooSmallForOneOutputBlockWaitsForTheNext)
{
    const TdeWaveFormat in = PcmFormat(1, 1, 8000, 16);
    TdeAudioConvertor convertor;
    convertor.SetFormatIn(in);
    convertor.SetFormatOut(CodecFormatFor(in, tags::ImaAdpcm));  // 505 samples per block
    Collector collector(convertor);
    platform::MemoryStream copy;
    convertor.SetOutputStream(&copy);
    convertor.Open();
    const QByteArray pcm = testsupport::SinePcm16(8000, 1, 600);
    convertor.ConvertBuffer(pcm.constData(), 300 * 2);
    EXPECT_TRUE(collector.blocks.empty());
    EXPECT_EQ(convertor.OutputData(), nullptr);
    EXPECT_EQ(convertor.OutputDataSize(), 0);
    convertor.ConvertBuffer(pcm.constData() + 600, 300 * 2);
    EXPECT_EQ(collector.blocks, std::vector<std::int32_t>{256});
    EXPECT_EQ(convertor.OutputDataSize(), 256);
    EXPECT_EQ(convertor.Stage(0).HeldBytes(), 95 * 2);
    EXPECT_EQ(copy.Data(), collector.output);
}

// A live source converts block by block; its end converts what the codecs still hold, so that
// the encoded stream is as long as the audio that went in.
// As a recording ends: MP3 at the usual rate, and at 8 kBit/s stereo, where LAME holds many frames
// back for its bit reservoir (it once lost more than a second, with an error at stop).
TEST(AudioConvertor, ConvertEndFlushesWhatTheStagesHold)
{
    const TdeWaveFormat in = PcmFormat(1, 2, 48000, 16);
    for (const TdeWaveFormat& mp3 :
         {Mp3At(44100, 2), Mp3Lowest(16000, 2), Mp3Lowest(22050, 2), Mp3Lowest(24000, 2)}) {
        SCOPED_TRACE(mp3.Description());
        TdeAudioConvertor convertor;
        EXPECT_THROW(convertor.ConvertEnd(), EACMConversionError) << "inactive";
        convertor.SetFormatIn(in);
        convertor.SetFormatOut(mp3);  // resampling, then encoding in frames
        Collector collector(convertor);
        convertor.Open();
        // Three seconds in sixths, plus 100 frames: no whole frame at the end.
        const QByteArray pcm = testsupport::SinePcm16(48000, 2, 3 * 48000 + 100);
        const qsizetype sixth = 8000 * 4;
        for (qsizetype at = 0; at < pcm.size(); at += sixth)
            convertor.ConvertBuffer(pcm.constData() + at,
                                    std::int32_t(std::min(sixth, pcm.size() - at)));
        const qsizetype live = collector.output.size();
        convertor.ConvertEnd();
        ASSERT_GT(collector.output.size(), live) << "the tail was held back";

        testsupport::TestDir dir;
        testsupport::WriteFile(dir.File("end.mp3"), collector.output);
        const testsupport::ProbedAudio probed = testsupport::ProbeAudio(dir.File("end.mp3"));
        EXPECT_GE(probed.samples, std::int64_t(mp3.SamplesPerSec()) * (3 * 48000 + 100) / 48000)
            << "no audio lost at the end";
        convertor.ConvertEnd();
        EXPECT_TRUE(convertor.Active()) << "a second end finds nothing more and does no harm";
    }
}

TEST(AudioConvertor, DeliversToItsObserversBeforeItsEvent)
{
    Source source;
    source.format = Pcm44Stereo;
    TdeAudioConvertor convertor;
    convertor.SetFormatOut(PcmFormat(1, 1, 44100, 16));
    std::vector<std::string> log;
    Source sink;  // any component with an observer will do; this one logs through its handler
    TdeAudioObserver observer(&sink);
    observer.SetDataHandler([&](IdeAudioSubject* sender, const void*, std::int32_t size) {
        EXPECT_TRUE(sender->GetFormat().IsEqual(convertor.FormatOut()));
        log.push_back("observer " + std::to_string(size));
    });
    observer.SetAudioSource(&convertor);
    convertor.SetOnAudioConverted([&](QObject* sender, const void*, std::int32_t size, bool&) {
        EXPECT_EQ(sender, &convertor);
        log.push_back("event " + std::to_string(size));
    });
    convertor.SetAudioSource(&source);
    // The first block activates the convertor with the source's format.
    source.Emit(testsupport::SinePcm16(44100, 2, 100));
    EXPECT_TRUE(convertor.Active());
    EXPECT_TRUE(convertor.FormatIn().IsEqual(source.format));
    EXPECT_EQ(log, (std::vector<std::string>{"observer 200", "event 200"}));
}

// A block in another format, even one differing only behind its extra bytes, rebuilds the chain
// for that format.
TEST(AudioConvertor, RebuildsItsChainWhenTheSourceFormatChanges)
{
    Source source;
    source.format = Pcm44Stereo;
    TdeAudioConvertor convertor;
    convertor.SetFormatOut(PcmFormat(1, 2, 44100, 8));
    Collector collector(convertor);
    convertor.SetAudioSource(&source);
    source.Emit(testsupport::SinePcm16(44100, 2, 100));
    ASSERT_EQ(collector.blocks, std::vector<std::int32_t>{200});

    source.format.WaveFormatEx()[100] = 1;  // behind the record: still 44.1 kHz stereo
    source.Emit(testsupport::SinePcm16(44100, 2, 100));
    EXPECT_TRUE(convertor.FormatIn().IsEqual(source.format));
    EXPECT_TRUE(convertor.ChainFormat(0).IsEqual(source.format));

    source.format = PcmFormat(1, 1, 22050, 16);
    source.Emit(testsupport::SinePcm16(22050, 1, 22050));
    EXPECT_TRUE(convertor.FormatIn().IsEqual(source.format));
    EXPECT_EQ(convertor.StageCount(), 1);
    EXPECT_EQ(collector.blocks.size(), 3u);
}
