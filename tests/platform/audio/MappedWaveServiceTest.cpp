// Mapped opens on the test server of ./test.sh: formats the server does not take are recorded and
// played through the codec service, with the buffers' bookkeeping of PCM.

#include "platform/audio/MappedConversion.h"
#include "platform/audio/WaveService.h"
#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/ResultCodes.h"
#include "tests/platform/audio/DeviceReports.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SignalCompare.h"
#include "tests/support/SoundServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace mmresult = platform::mmresult;
namespace codecs = platform::codecs;
using namespace platform::audio;
using namespace std::chrono_literals;

// The tag is written first, then SuggestFormat fills the rest of the 512 bytes from 16-bit PCM
// with the given channels and rate.
std::vector<std::uint8_t> CodecRecord(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate)
{
    std::vector<std::uint8_t> record(512);
    codecs::WriteLe16(record.data(), tag);
    EXPECT_EQ(
        codecs::SuggestFormat(codecs::PcmWaveFormat(codecs::tags::Pcm, channels, rate, 16).Bytes(),
                              record, true),
        mmresult::NoError);
    return record;
}

// SetUp stops each test when the test sound server cannot be reached; open calls write the new
// handle into `handle`, which starts at NoHandle.
class MappedWaveService : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::SoundServerReachable()); }
    WaveService& service = CurrentWaveService();
    testsupport::DeviceReports reports;
    WaveHandle handle = NoHandle;
};

}  // namespace

// Buffers of 1000 bytes, no whole number of IMA ADPCM blocks: each is reported full, in order.
TEST_F(MappedWaveService, InputFillsTheBuffersWithTheRecordingConverted)
{
    const std::vector<std::uint8_t> ima = CodecRecord(codecs::tags::ImaAdpcm, 1, 22050);
    // OpenMapped lets a codec format reach the device through the codec service; the last test
    // shows that the same format is refused without it.
    ASSERT_EQ(service.InOpen(handle, WaveMapper, ima.data(), reports.window, OpenMapped),
              mmresult::NoError);
    testsupport::DeviceBuffers buffers(6, 1000);
    for (WaveHeader& header : buffers.headers) {
        ASSERT_EQ(service.InPrepareHeader(handle, &header), mmresult::NoError);
        ASSERT_EQ(service.InAddBuffer(handle, &header), mmresult::NoError);
    }
    ASSERT_EQ(service.InStart(handle), mmresult::NoError);
    // The test waits for only three buffers, so the other three are usually still queued when the
    // reset comes.
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return reports.Done().size() >= 3; }, 5s));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reports.Done()[i], &buffers.headers[i]);
        // A full buffer reports bytesRecorded equal to its whole length.
        EXPECT_EQ(buffers.headers[i].bytesRecorded, 1000u);
    }
    ASSERT_EQ(service.InReset(handle), mmresult::NoError);
    // Gives the reset's notifications time to arrive through the event loop.
    testsupport::RunEventsFor(50ms);
    EXPECT_EQ(reports.Done(), buffers.All()) << "every buffer reported once, in queue order";
    // Starting at 1 shows whether InOverruns actually wrote 0, rather than leaving the value
    // untouched.
    std::uint64_t overruns = 1;
    EXPECT_EQ(service.InOverruns(handle, overruns), mmresult::NoError);
    EXPECT_EQ(overruns, 0u);
    ASSERT_EQ(service.InClose(handle), mmresult::NoError);
}

// IMA ADPCM at 48 kHz stereo in three blocks: seven codec blocks and 10 bytes, then 20 bytes
// (still no whole codec block: it decodes to nothing), then the rest; then 10 bytes more.
TEST_F(MappedWaveService, OutputReportsABlockOnceItsSoundHasPlayed)
{
    const std::vector<std::uint8_t> ima = CodecRecord(codecs::tags::ImaAdpcm, 2, 48000);
    const WaveFormatRecord format = WaveFormatRecord::Read(ima.data());
    std::unique_ptr<MappedConversion> encoder;
    WaveFormatRecord pcm{};
    ASSERT_EQ(MappedConversion::Open(format, MappedConversion::Direction::Record, encoder, pcm),
              mmresult::NoError);
    const QByteArray sweep = testsupport::SweepPcm16(48000, 2, 48000 * 6 / 10);
    // The coded stream comes from a conversion of the test's own: the rest of the sweep is fed
    // again after each call until all of it is taken, then Finish adds the tail.
    std::vector<std::uint8_t> coded;
    for (qsizetype at = 0; at < sweep.size();) {
        at += qsizetype(encoder->Feed(reinterpret_cast<const std::uint8_t*>(sweep.constData()) + at,
                                      std::size_t(sweep.size() - at)));
        coded.insert(coded.end(), encoder->Output().begin(), encoder->Output().end());
    }
    encoder->Finish();
    coded.insert(coded.end(), encoder->Output().begin(), encoder->Output().end());

    const std::size_t block = format.blockAlign;
    const double secondsPerBlock = codecs::ReadLe16(ima.data() + 18) / 48000.0;  // samples/block
    // Finish must leave whole blocks, or the three sizes below would not cover the stream exactly.
    ASSERT_EQ(coded.size() % block, 0u);
    // The sizes add up to the whole stream: (7b + 10) + 20 + (n − 7b − 30) = n. The first buffer
    // ends 10 bytes into the eighth block, the second still leaves that block unfinished, and the
    // third completes it.
    const std::size_t sizes[] = {7 * block + 10, 20, coded.size() - 7 * block - 30};
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<WaveHeader> headers(3);
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        data.emplace_back(coded.begin() + std::ptrdiff_t(at),
                          coded.begin() + std::ptrdiff_t(at + size));
        at += size;
    }
    ASSERT_EQ(service.OutOpen(handle, WaveMapper, ima.data(), reports.window, OpenMapped),
              mmresult::NoError);
    // Times are read from the reports' clock, the same one that stamps each notification, measured
    // from just after the open.
    const qint64 start = reports.clock.elapsed();
    for (int i = 0; i < 3; ++i) {
        headers[i] = WaveHeader{data[i].data(), std::uint32_t(data[i].size()), 0, 0, 0, 1};
        ASSERT_EQ(service.OutPrepareHeader(handle, &headers[i]), mmresult::NoError);
        ASSERT_EQ(service.OutWrite(handle, &headers[i]), mmresult::NoError);
    }
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return reports.Done().size() == 3; }, 5s));
    EXPECT_EQ(reports.Done(), (std::vector<WaveHeader*>{&headers[0], &headers[1], &headers[2]}));
    // Not before its sound has played (the null sink renders up to a few tens of milliseconds
    // ahead of the clock); the block without sound of its own with the one before it.
    const qint64 first = reports.DoneAtMs(&headers[0]) - start;
    // The first buffer holds seven whole blocks, so its sound lasts 7 × secondsPerBlock; the 60 ms
    // of slack covers the sink rendering ahead of the clock.
    EXPECT_GE(first, std::lround(7 * secondsPerBlock * 1000) - 60);
    // The second buffer adds no whole block, so it must be reported within 50 ms of the first.
    EXPECT_LT(reports.DoneAtMs(&headers[1]) - start - first, 50);
    // coded.size() / block is exact, as checked above, so this is the play time of every block in
    // the stream.
    const double allSeconds = double(coded.size() / block) * secondsPerBlock;
    EXPECT_GE(reports.DoneAtMs(&headers[2]) - start, std::lround(allSeconds * 1000) - 60);

    // With nothing left to play, a block without sound is done at once.
    WaveHeader tail{data[0].data(), 10, 0, 0, 0, 1};
    ASSERT_EQ(service.OutPrepareHeader(handle, &tail), mmresult::NoError);
    ASSERT_EQ(service.OutWrite(handle, &tail), mmresult::NoError);
    EXPECT_TRUE(testsupport::RunEventsUntil([&] { return reports.Done().size() == 4; }, 1s));
    ASSERT_EQ(service.OutClose(handle), mmresult::NoError);
}

TEST_F(MappedWaveService, OnlyAMappedOpenConvertsAndOnlyWhatTheCodecServiceKnows)
{
    const std::vector<std::uint8_t> ima = CodecRecord(codecs::tags::ImaAdpcm, 1, 22050);
    std::vector<std::uint8_t> unknown = ima;
    codecs::WriteLe16(unknown.data(), 0x1234);
    const std::vector<std::uint8_t> pcm =
        codecs::PcmWaveFormat(codecs::tags::Pcm, 2, 48000, 16).Bytes();
    struct Case {
        const std::vector<std::uint8_t>* format;
        std::uint32_t flags;
        std::uint32_t result;
    };
    // Three cases: a codec format opened without OpenMapped and a mapped open of a tag the codec
    // service lacks are both refused, while a mapped PCM open succeeds.
    for (const Case& c : {Case{&ima, 0, mmresult::WaveBadFormat},
                          Case{&unknown, OpenMapped, mmresult::WaveBadFormat},
                          Case{&pcm, OpenMapped, mmresult::NoError}}) {
        SCOPED_TRACE(testing::Message()
                     << "tag " << codecs::ReadLe16(c.format->data()) << ", flags " << c.flags);
        EXPECT_EQ(service.InOpen(handle, WaveMapper, c.format->data(), reports.window, c.flags),
                  c.result);
        // Closes only when the open set a handle.
        if (handle != NoHandle) {
            EXPECT_EQ(service.InClose(handle), mmresult::NoError);
        }
        // The output side is opened on device 0 rather than the mapper and must give the same
        // result as the input side.
        EXPECT_EQ(service.OutOpen(handle, 0, c.format->data(), reports.window, c.flags), c.result);
        if (handle != NoHandle) {
            EXPECT_EQ(service.OutClose(handle), mmresult::NoError);
        }
    }
}
