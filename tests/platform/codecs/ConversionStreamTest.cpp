// Conversion streams: the header contract, whole blocks, the end of a stream, and PCM arithmetic.

#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "tests/support/SignalCompare.h"
#include "tests/support/TestFiles.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

using namespace platform::codecs;
namespace mmresult = platform::mmresult;

namespace {

std::unique_ptr<ConversionStream> OpenOrFail(const WaveFormat& from, const WaveFormat& to)
{
    std::unique_ptr<ConversionStream> stream;
    EXPECT_EQ(OpenStream(stream, from.Bytes(), to.Bytes(), 0), mmresult::NoError);
    return stream;
}

WaveFormat Suggested(const WaveFormat& pcm, std::uint16_t tag)
{
    std::vector<std::uint8_t> record(512);
    WriteLe16(record.data(), tag);
    EXPECT_EQ(SuggestFormat(pcm.Bytes(), record, true), mmresult::NoError);
    return WaveFormat::Parse(record).value();
}

// One Convert call over `input` with a destination of `room` bytes (OutputSize when negative).
struct Step {
    QByteArray output;
    std::uint32_t consumed = 0;
};
Step ConvertOnce(ConversionStream& stream, const QByteArray& input, std::uint32_t flags,
                 int room = -1)
{
    std::vector<std::uint8_t> destination(
        room < 0 ? stream.OutputSize(static_cast<std::uint32_t>(input.size())) : room);
    const std::uint8_t nothing = 0;
    StreamHeader header;
    header.source =
        input.isEmpty() ? &nothing : reinterpret_cast<const std::uint8_t*>(input.constData());
    // Prepared for at least one byte; a call may then offer none (an end with nothing left).
    header.sourceLength = std::max<std::uint32_t>(static_cast<std::uint32_t>(input.size()), 1);
    header.destination = destination.data();
    header.destinationLength = static_cast<std::uint32_t>(destination.size());
    EXPECT_EQ(stream.Prepare(header), mmresult::NoError);
    header.sourceLength = static_cast<std::uint32_t>(input.size());
    EXPECT_EQ(stream.Convert(header, flags), mmresult::NoError);
    EXPECT_TRUE(header.status & StreamHeader::Done);
    EXPECT_EQ(stream.Unprepare(header), mmresult::NoError);
    return {
        QByteArray(reinterpret_cast<const char*>(destination.data()), header.destinationLengthUsed),
        header.sourceLengthUsed};
}

// Feeds `input` in pieces of `piece` bytes, as a caller that keeps what was not consumed and
// offers it again with the next piece; the last piece carries End.
QByteArray ConvertAll(ConversionStream& stream, const QByteArray& input, int piece)
{
    QByteArray output;
    QByteArray held;
    std::uint32_t flags = convert_flags::Start;
    for (int at = 0; at < input.size(); at += piece) {
        held += input.mid(at, piece);
        const bool last = at + piece >= input.size();
        flags |= last ? convert_flags::End : convert_flags::BlockAlign;
        if (stream.OutputSize(static_cast<std::uint32_t>(held.size())) == 0)
            continue;
        const Step step = ConvertOnce(stream, held, flags);
        output += step.output;
        held.remove(0, step.consumed);
        flags = 0;
    }
    EXPECT_LT(held.size(), 4) << "only a broken sample frame may stay behind";
    return output;
}

QByteArray Pcm16(std::initializer_list<int> samples)
{
    QByteArray bytes;
    for (const int s : samples) {
        char b[2];
        qToLittleEndian<qint16>(static_cast<qint16>(s), b);
        bytes.append(b, 2);
    }
    return bytes;
}

}  // namespace

TEST(ConversionStreams, KeepTheHeaderContract)
{
    const WaveFormat pcm = PcmWaveFormat(tags::Pcm, 2, 44100, 16);
    auto stream = OpenOrFail(pcm, PcmWaveFormat(tags::Pcm, 1, 22050, 16));
    std::vector<std::uint8_t> in(4000), out(4000);
    StreamHeader header;
    header.source = in.data();
    header.sourceLength = 4000;
    header.destination = out.data();
    header.destinationLength = 4000;
    EXPECT_EQ(stream->Convert(header, 0), mmresult::AcmUnprepared);
    EXPECT_EQ(stream->Unprepare(header), mmresult::AcmUnprepared);
    ASSERT_EQ(stream->Prepare(header), mmresult::NoError);
    EXPECT_EQ(stream->Prepare(header), mmresult::InvalidParam) << "prepared twice";
    EXPECT_EQ(stream->Convert(header, 0x1000), mmresult::InvalidFlag);
    header.sourceLength = 4001;
    EXPECT_EQ(stream->Convert(header, 0), mmresult::InvalidParam) << "beyond the prepared length";
    header.sourceLength = 100;
    EXPECT_EQ(stream->Convert(header, convert_flags::BlockAlign), mmresult::NoError);
    EXPECT_EQ(header.sourceLengthUsed, 100u);
    EXPECT_EQ(stream->Unprepare(header), mmresult::NoError);

    StreamHeader empty;
    empty.source = in.data();
    empty.destination = out.data();
    empty.destinationLength = 10;
    EXPECT_EQ(stream->Prepare(empty), mmresult::InvalidParam);
}

TEST(ConversionStreams, OutputSizeIsZeroBelowOneSourceBlock)
{
    const WaveFormat pcm = PcmWaveFormat(tags::Pcm, 2, 44100, 16);
    const WaveFormat ima = Suggested(pcm, tags::ImaAdpcm);
    auto encoder = OpenOrFail(pcm, ima);
    EXPECT_EQ(encoder->OutputSize(2041 * 4 - 1), 0u);
    EXPECT_GE(encoder->OutputSize(2041 * 4), 2048u);
    auto decoder = OpenOrFail(ima, pcm);
    EXPECT_EQ(decoder->OutputSize(2047), 0u);
    EXPECT_GE(decoder->OutputSize(2048), 2041u * 4);
    auto converter = OpenOrFail(pcm, PcmWaveFormat(tags::Pcm, 1, 22050, 8));
    EXPECT_EQ(converter->OutputSize(3), 0u);
    EXPECT_GT(converter->OutputSize(4), 0u);
}

// A block codec consumes whole blocks only; the rest waits for more input or for the end, which
// encodes it as a last padded block, so the decoded file holds every input sample.
TEST(ConversionStreams, WholeBlocksUntilTheEndWhichLosesNothing)
{
    const WaveFormat pcm = PcmWaveFormat(tags::Pcm, 2, 44100, 16);
    const WaveFormat ima = Suggested(pcm, tags::ImaAdpcm);
    const int frames = 2041 * 3 + 500;
    const QByteArray input = testsupport::SinePcm16(44100, 2, frames);

    auto encoder = OpenOrFail(pcm, ima);
    const Step blockAligned =
        ConvertOnce(*encoder, input, convert_flags::Start | convert_flags::BlockAlign);
    EXPECT_EQ(blockAligned.consumed, 2041u * 3 * 4);
    EXPECT_EQ(blockAligned.output.size(), 3 * 2048);
    // Below one block the size is 0, so the caller gives the end room of its own.
    EXPECT_EQ(encoder->OutputSize(500 * 4), 0u);
    const Step end =
        ConvertOnce(*encoder, input.mid(blockAligned.consumed), convert_flags::End, 2048);
    EXPECT_EQ(end.consumed, 500u * 4);
    EXPECT_EQ(end.output.size(), 2048);

    auto decoder = OpenOrFail(ima, pcm);
    const QByteArray decoded = ConvertAll(*decoder, blockAligned.output + end.output, 1000);
    EXPECT_EQ(decoded.size(), 2041 * 4 * 4);
    const auto match = testsupport::MatchSignals(testsupport::Samples16(input),
                                                 testsupport::Samples16(decoded), 2, 0, 64);
    EXPECT_GT(match.snrDb, 20);
}

// The end drains what an encoder holds back: MP3's delay and its last partial frame come out.
TEST(ConversionStreams, EndDrainsTheEncoderDelay)
{
    const WaveFormat pcm = PcmWaveFormat(tags::Pcm, 2, 44100, 16);
    const WaveFormat mp3 = Suggested(pcm, tags::MpegLayer3);
    const int frames = 44100;
    const QByteArray input = testsupport::SweepPcm16(44100, 2, frames);
    auto encoder = OpenOrFail(pcm, mp3);
    const QByteArray coded = ConvertAll(*encoder, input, 8192);
    auto decoder = OpenOrFail(mp3, pcm);
    const QByteArray decoded = ConvertAll(*decoder, coded, 1000);
    const int decodedFrames = decoded.size() / 4;
    EXPECT_EQ(decodedFrames % 1152, 0);
    EXPECT_GE(decodedFrames, frames + 1105) << "the delay and every input sample";
    EXPECT_LE(decodedFrames, frames + 1105 + 2 * 1152);
    const auto match = testsupport::MatchSignals(testsupport::Samples16(input),
                                                 testsupport::Samples16(decoded), 2, 3000);
    EXPECT_EQ(match.lag, 1105);
    EXPECT_GT(match.snrDb, 20);
}

// LAME holds coded frames back while its bit reservoir fills, the more the fewer bytes a frame
// has: at 8 kBit/s, 24 kHz stereo some 80 frames of noise. The end gives all of them out, within
// the room OutputSize promised, for the lowest bit rate of every rate and channel count.
TEST(ConversionStreams, EndDrainsWhatTheMp3EncoderHoldsBack)
{
    std::vector<FormatEntry> offered;
    ASSERT_EQ(EnumerateFormats(tags::MpegLayer3, FormatRestriction::Output, offered),
              mmresult::NoError);
    std::map<std::pair<std::uint32_t, std::uint16_t>, WaveFormat> lowest;
    for (const FormatEntry& entry : offered) {
        const WaveFormat format = WaveFormat::Parse(entry.record).value();
        auto [it, added] = lowest.try_emplace({format.samplesPerSec, format.channels}, format);
        if (!added && format.avgBytesPerSec < it->second.avgBytesPerSec)
            it->second = format;
    }
    ASSERT_EQ(lowest.size(), 18u);
    for (const auto& [key, mp3] : lowest) {
        const auto [rate, channels] = key;
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels, "
                     + std::to_string(mp3.avgBytesPerSec / 125) + " kBit/s");
        const WaveFormat pcm = PcmWaveFormat(tags::Pcm, channels, rate, 16);
        // Three seconds of white noise, in sixths of a second as a recording arrives.
        const int sixth = static_cast<int>(rate) / 6;
        const int frames = 18 * sixth;
        QByteArray noise(frames * channels * 2, Qt::Uninitialized);
        std::uint32_t seed = 1;
        for (char& byte : noise) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<char>(seed >> 24);
        }
        auto encoder = OpenOrFail(pcm, mp3);
        const QByteArray coded = ConvertAll(*encoder, noise, sixth * channels * 2);
        auto decoder = OpenOrFail(mp3, pcm);
        const QByteArray decoded = ConvertAll(*decoder, coded, 4096);
        EXPECT_GE(decoded.size() / (2 * channels), frames) << "every input sample came out";
    }
}

// A destination smaller than OutputSize takes what fits; the caller offers the rest again and
// the result is the same as in one go.
TEST(ConversionStreams, ASmallDestinationTakesOnlyWhatFits)
{
    const WaveFormat in = PcmWaveFormat(tags::Pcm, 2, 44100, 16);
    const QByteArray input = testsupport::SinePcm16(44100, 2, 20000);
    for (const WaveFormat& out : {PcmWaveFormat(tags::Pcm, 1, 48000, 24),
                                  Suggested(in, tags::ImaAdpcm), Suggested(in, tags::MpegLayer3)}) {
        SCOPED_TRACE(out.tag);
        auto whole = OpenOrFail(in, out);
        const QByteArray expected =
            ConvertOnce(*whole, input, convert_flags::Start | convert_flags::End).output;

        auto stepwise = OpenOrFail(in, out);
        QByteArray output;
        QByteArray rest = input;
        std::uint32_t flags = convert_flags::Start | convert_flags::End;
        for (int calls = 0; calls < 1000 && (!rest.isEmpty() || output.size() < expected.size());
             ++calls) {
            const Step step = ConvertOnce(*stepwise, rest, flags, 4096);
            output += step.output;
            rest.remove(0, step.consumed);
            flags = convert_flags::End;
        }
        EXPECT_TRUE(rest.isEmpty());
        EXPECT_EQ(output, expected);
    }
}

// A decoder fills the room OutputSize promises: 0.1 s of 8 kHz G.711 decodes in one call (it
// once waited for room beyond that promise and gave nothing), and a smaller destination takes
// what fits, the rest following in later calls.
TEST(ConversionStreams, DecodersFillTheRoomTheyPromise)
{
    for (const auto& [tag, channels] :
         {std::pair{tags::ALaw, 1}, std::pair{tags::MuLaw, 2}, std::pair{tags::ImaAdpcm, 1}}) {
        SCOPED_TRACE(tag);
        const WaveFormat pcm = PcmWaveFormat(tags::Pcm, std::uint16_t(channels), 8000, 16);
        const WaveFormat coded = Suggested(pcm, tag);
        const QByteArray input = testsupport::SinePcm16(8000, channels, 800);
        auto encoder = OpenOrFail(pcm, coded);
        const QByteArray encoded =
            ConvertOnce(*encoder, input, convert_flags::Start | convert_flags::End).output;

        auto whole = OpenOrFail(coded, pcm);
        const Step once = ConvertOnce(*whole, encoded, convert_flags::Start | convert_flags::End);
        EXPECT_EQ(once.consumed, std::uint32_t(encoded.size()));
        EXPECT_GE(once.output.size(), input.size());

        auto stepwise = OpenOrFail(coded, pcm);
        QByteArray output;
        QByteArray rest = encoded;
        std::uint32_t flags = convert_flags::Start | convert_flags::End;
        for (int calls = 0; calls < 100 && !rest.isEmpty(); ++calls) {
            const Step step = ConvertOnce(*stepwise, rest, flags, 1024);
            output += step.output;
            rest.remove(0, step.consumed);
            flags = convert_flags::End;
        }
        EXPECT_TRUE(rest.isEmpty());
        EXPECT_EQ(output, once.output);
    }
}

// Start (or Reset) forgets everything held back: the same input gives the same output again.
TEST(ConversionStreams, StartBeginsAfresh)
{
    const WaveFormat in = PcmWaveFormat(tags::Pcm, 2, 44100, 16);
    const QByteArray input = testsupport::SinePcm16(44100, 2, 10000);
    for (const WaveFormat& out : {PcmWaveFormat(tags::Pcm, 2, 32000, 16),
                                  Suggested(in, tags::MpegLayer3), Suggested(in, tags::MsAdpcm)}) {
        SCOPED_TRACE(out.tag);
        auto stream = OpenOrFail(in, out);
        const QByteArray first = ConvertOnce(*stream, input, convert_flags::Start).output;
        ConvertOnce(*stream, input, convert_flags::BlockAlign);  // leaves state behind
        const QByteArray again = ConvertOnce(*stream, input, convert_flags::Start).output;
        EXPECT_EQ(again, first);
        ASSERT_EQ(stream->Reset(), mmresult::NoError);
        EXPECT_EQ(ConvertOnce(*stream, input, 0).output, first);
    }
}

TEST(ConversionStreams, PcmConverterChangesSampleSizeAndChannelsExactly)
{
    const QByteArray stereo = Pcm16({1000, 3000, -32768, 32767, 0, -2});
    struct Case {
        WaveFormat out;
        QByteArray expected;
    };
    auto bytes = [](std::initializer_list<int> values) {
        QByteArray b;
        for (const int v : values)
            b.append(static_cast<char>(v));
        return b;
    };
    const std::vector<Case> cases = {
        {PcmWaveFormat(tags::Pcm, 1, 8000, 16), Pcm16({2000, 0, -1})},  // averages the two
        {PcmWaveFormat(tags::Pcm, 2, 8000, 8),                          // the top 8 bits, unsigned
         bytes({128 + 3, 128 + 11, 0, 255, 128, 127})},
        {PcmWaveFormat(tags::Pcm, 2, 8000, 24),
         bytes({0, 0xE8, 0x03, 0, 0xB8, 0x0B, 0, 0, 0x80, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0xFE, 0xFF})},
    };
    for (const Case& c : cases) {
        auto stream = OpenOrFail(PcmWaveFormat(tags::Pcm, 2, 8000, 16), c.out);
        EXPECT_EQ(ConvertOnce(*stream, stereo, convert_flags::Start | convert_flags::End).output,
                  c.expected);
    }
    // Mono becomes stereo by copying, and 24 bits come back to 16 unchanged.
    auto toStereo =
        OpenOrFail(PcmWaveFormat(tags::Pcm, 1, 8000, 16), PcmWaveFormat(tags::Pcm, 2, 8000, 24));
    const QByteArray wide = ConvertOnce(*toStereo, Pcm16({1234, -5}), convert_flags::End).output;
    auto back =
        OpenOrFail(PcmWaveFormat(tags::Pcm, 2, 8000, 24), PcmWaveFormat(tags::Pcm, 2, 8000, 16));
    EXPECT_EQ(ConvertOnce(*back, wide, convert_flags::End).output, Pcm16({1234, 1234, -5, -5}));
    // Identical formats are copied.
    auto same =
        OpenOrFail(PcmWaveFormat(tags::Pcm, 2, 8000, 16), PcmWaveFormat(tags::Pcm, 2, 8000, 16));
    EXPECT_EQ(ConvertOnce(*same, stereo, convert_flags::End).output, stereo);
}

TEST(ConversionStreams, ResamplingKeepsTheSignal)
{
    const QByteArray input = testsupport::SweepPcm16(44100, 2, 44100);
    const WaveFormat in = PcmWaveFormat(tags::Pcm, 2, 44100, 16);
    const WaveFormat mid = PcmWaveFormat(tags::IeeeFloat, 2, 96000, 32);
    auto up = OpenOrFail(in, mid);
    auto down = OpenOrFail(mid, in);
    const QByteArray upsampled = ConvertAll(*up, input, 10000);
    EXPECT_NEAR(upsampled.size() / 8, 96000, 2);
    const QByteArray back = ConvertAll(*down, upsampled, 30000);
    EXPECT_NEAR(back.size() / 4, 44100, 2);
    const auto match = testsupport::MatchSignals(testsupport::Samples16(input),
                                                 testsupport::Samples16(back), 2, 50);
    EXPECT_EQ(match.lag, 0) << "the resampler keeps the timing";
    EXPECT_GT(match.snrDb, 60);
}
