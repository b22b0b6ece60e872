// The conversion behind a mapped device: bytes fed in pieces of any size come out as the codec
// service converts the whole stream at once, leftovers kept, the end finished, a reset forgotten.

#include "platform/audio/MappedConversion.h"
#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/ResultCodes.h"
#include "tests/support/SignalCompare.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace mmresult = platform::mmresult;
using platform::audio::MappedConversion;
using platform::audio::WaveFormatRecord;
using namespace platform::codecs;
using Direction = MappedConversion::Direction;

// One parameter of the suite: a codec tag, plus the PCM channel count and rate that the codec's
// suggested format is asked to match.
struct Codec {
    const char* name;
    std::uint16_t tag;
    std::uint16_t channels;
    std::uint32_t rate;
};

// Lets gtest print a parameter by its name in failure messages instead of as raw bytes.
void PrintTo(const Codec& codec, std::ostream* out)
{
    *out << codec.name;
}

const Codec Codecs[] = {
    {"ImaAdpcm", tags::ImaAdpcm, 1, 22050},
    {"Gsm610", tags::Gsm610, 1, 8000},
    {"MpegLayer3", tags::MpegLayer3, 2, 44100},
    {"ALaw", tags::ALaw, 1, 8000},
};

// Writes the tag into the first two bytes of a 512-byte buffer, then has SuggestFormat fill in the
// rest from 16-bit PCM with the codec's channels and rate. A failure is only recorded by EXPECT,
// so the record is still returned.
std::vector<std::uint8_t> CodecRecord(const Codec& codec)
{
    std::vector<std::uint8_t> record(512);
    WriteLe16(record.data(), codec.tag);
    EXPECT_EQ(SuggestFormat(PcmWaveFormat(tags::Pcm, codec.channels, codec.rate, 16).Bytes(),
                            record, true),
              mmresult::NoError);
    return record;
}

std::vector<std::uint8_t> Bytes(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The codec service's own conversion of a whole stream, offering what a call leaves again.
std::vector<std::uint8_t> ConvertWhole(std::span<const std::uint8_t> from,
                                       std::span<const std::uint8_t> to,
                                       const std::vector<std::uint8_t>& input, bool end)
{
    std::unique_ptr<ConversionStream> stream;
    EXPECT_EQ(OpenStream(stream, from, to, 0), mmresult::NoError);
    std::vector<std::uint8_t> output;
    // The destination is sized by the stream for the whole input and reused by every call in the
    // loop.
    std::vector<std::uint8_t> destination(stream->OutputSize(std::uint32_t(input.size())));
    StreamHeader header;
    header.source = input.data();
    header.sourceLength = std::uint32_t(input.size());
    header.destination = destination.data();
    header.destinationLength = std::uint32_t(destination.size());
    EXPECT_EQ(stream->Prepare(header), mmresult::NoError);
    // Start goes only with the first call, because the loop header clears it; End, when asked for,
    // stays set on every call.
    std::uint32_t flags = convert_flags::Start | (end ? convert_flags::End : 0);
    // Each pass offers everything not yet taken. The loop ends when the input is used up or when a
    // call takes nothing, so it cannot spin on input that the stream holds back.
    for (std::uint32_t at = 0; at < input.size(); flags &= ~convert_flags::Start) {
        header.source = input.data() + at;
        header.sourceLength = std::uint32_t(input.size()) - at;
        EXPECT_EQ(stream->Convert(header, flags), mmresult::NoError);
        output.insert(output.end(), destination.begin(),
                      destination.begin() + header.destinationLengthUsed);
        if (header.sourceLengthUsed == 0)
            break;
        at += header.sourceLengthUsed;
    }
    stream->Unprepare(header);
    return output;
}

// Feeds `input` in pieces of `piece` bytes and gathers what comes out.
std::vector<std::uint8_t> FeedInPieces(MappedConversion& conversion,
                                       const std::vector<std::uint8_t>& input, std::size_t piece)
{
    std::vector<std::uint8_t> output;
    // `at` advances by what Feed took rather than by `size`, so any bytes a call leaves are
    // offered again at the front of the next piece.
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t size = std::min(piece, input.size() - at);
        const std::size_t used = conversion.Feed(input.data() + at, size);
        // Every call must take at least one byte for the loop to make progress.
        EXPECT_GT(used, 0u);
        // What a Feed leaves in Output is appended before the next Feed is made.
        output.insert(output.end(), conversion.Output().begin(), conversion.Output().end());
        at += used;
    }
    return output;
}

class MappedConversionOf : public testing::TestWithParam<Codec> {
protected:
    // `pcm` receives the PCM format chosen for the other side of the conversion;
    // UsesTheSuggestedPcm checks it.
    std::unique_ptr<MappedConversion> Open(Direction direction)
    {
        std::unique_ptr<MappedConversion> conversion;
        EXPECT_EQ(MappedConversion::Open(format, direction, conversion, pcm), mmresult::NoError);
        return conversion;
    }
    std::vector<std::uint8_t> PcmRecord() const
    {
        return PcmWaveFormat(tags::Pcm, GetParam().channels, GetParam().rate, 16).Bytes();
    }

    std::vector<std::uint8_t> record = CodecRecord(GetParam());
    // Members are initialised in declaration order, so `record` is already filled when `format`
    // reads it.
    WaveFormatRecord format = WaveFormatRecord::Read(record.data());
    WaveFormatRecord pcm{};
    // 1.3 s: the stream does not end on a whole block.
    std::vector<std::uint8_t> sweep = Bytes(testsupport::SweepPcm16(
        int(GetParam().rate), GetParam().channels, GetParam().rate * 13 / 10));
};

}  // namespace

TEST_P(MappedConversionOf, UsesTheSuggestedPcm)
{
    const auto conversion = Open(Direction::Record);
    ASSERT_TRUE(conversion);
    EXPECT_EQ(pcm.formatTag, 1);
    EXPECT_EQ(pcm.bitsPerSample, 16);
    EXPECT_EQ(pcm.channels, GetParam().channels);
    EXPECT_EQ(pcm.samplesPerSec, GetParam().rate);
    // One frame is 2 bytes per channel: 2 for the mono codecs and 4 for MpegLayer3's two channels.
    EXPECT_EQ(pcm.blockAlign, 2 * GetParam().channels);
}

// Pieces of 333 bytes split samples and blocks; one of 200000 bytes is more than a call takes.
TEST_P(MappedConversionOf, RecordingInPiecesGivesTheWholeStreamsCodingAndFinishesTheRest)
{
    const auto conversion = Open(Direction::Record);
    ASSERT_TRUE(conversion);
    // The reference is the whole sweep coded in one stream with End set, the way Finish ends the
    // pieced stream below.
    const std::vector<std::uint8_t> expected = ConvertWhole(PcmRecord(), record, sweep, true);

    std::vector<std::uint8_t> coded =
        FeedInPieces(*conversion, {sweep.begin(), sweep.begin() + 333}, 333);
    // The check is skipped for ALaw. For the other codecs, 333 bytes must not yet produce any
    // output.
    if (GetParam().tag != tags::ALaw) {
        EXPECT_TRUE(coded.empty()) << "less than a block waits";
    }
    const std::vector<std::uint8_t> rest(sweep.begin() + 333, sweep.end());
    const std::vector<std::uint8_t> large = FeedInPieces(*conversion, rest, 200000);
    coded.insert(coded.end(), large.begin(), large.end());
    // Finish codes whatever is still held back, and its output is appended after everything that
    // was fed.
    conversion->Finish();
    coded.insert(coded.end(), conversion->Output().begin(), conversion->Output().end());
    EXPECT_EQ(coded, expected);

    // Finish started a new stream, which codes like the first.
    std::vector<std::uint8_t> again = FeedInPieces(*conversion, sweep, 333);
    conversion->Finish();
    again.insert(again.end(), conversion->Output().begin(), conversion->Output().end());
    EXPECT_EQ(again, expected);
}

TEST_P(MappedConversionOf, PlayingInPiecesDecodesWholeBlocksAndResetForgetsTheRest)
{
    const auto conversion = Open(Direction::Play);
    ASSERT_TRUE(conversion);
    const std::vector<std::uint8_t> coded = ConvertWhole(PcmRecord(), record, sweep, true);
    // The expected PCM is the coded sweep decoded in one stream without End, matching a playing
    // conversion that is never finished in this test.
    const std::vector<std::uint8_t> expected = ConvertWhole(record, PcmRecord(), coded, false);
    // An empty reference would let the comparisons below pass without testing anything.
    ASSERT_FALSE(expected.empty());

    // Pieces of 101 bytes split codec blocks, so the conversion must carry the split part over to
    // the next piece.
    EXPECT_EQ(FeedInPieces(*conversion, coded, 101), expected);

    // A stray piece of a block before a reset does not shift the stream after it.
    conversion->Reset();
    // Whatever these 10 bytes produce is discarded; only the state they leave behind matters to
    // the next reset.
    FeedInPieces(*conversion, {coded.begin(), coded.begin() + 10}, 10);
    conversion->Reset();
    // Fed in one large piece after the reset, the stream must decode exactly as it did the first
    // time.
    EXPECT_EQ(FeedInPieces(*conversion, coded, 100000), expected);
}

// The name generator gives test names such as
// Codecs/MappedConversionOf.UsesTheSuggestedPcm/ImaAdpcm.
INSTANTIATE_TEST_SUITE_P(Codecs, MappedConversionOf, testing::ValuesIn(Codecs),
                         [](const testing::TestParamInfo<Codec>& info) {
                             return std::string(info.param.name);
                         });

TEST(MappedConversion, FormatsTheCodecServiceCannotConvertAreRefused)
{
    // Starts from a valid IMA ADPCM record and overwrites only the tag, so the tag alone decides
    // the refusal.
    std::vector<std::uint8_t> unknown = CodecRecord(Codecs[0]);
    WriteLe16(unknown.data(), 0x1234);
    std::unique_ptr<MappedConversion> conversion;
    WaveFormatRecord pcm{};
    EXPECT_EQ(MappedConversion::Open(WaveFormatRecord::Read(unknown.data()), Direction::Record,
                                     conversion, pcm),
              mmresult::WaveBadFormat);
    // A refused open leaves the out pointer empty.
    EXPECT_EQ(conversion, nullptr);
}
