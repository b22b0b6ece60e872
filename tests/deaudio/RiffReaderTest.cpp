/*
 * Builds RIFF/WAVE files in memory from the Chunk, RiffFile and PcmFmtBody helpers and opens them
 * with TdeRIFFAudioReader over a MemoryStream. Malformed files must make the constructor throw
 * "Invalid file format.". Accepted variants must yield the stereo 44.1 kHz PCM format, the right
 * data start, and a window holding exactly the audio. Further tests cover a repeated fmt chunk,
 * ReadData staying inside the data chunk, and who deletes sub streams. Files written by sox and
 * ffmpeg during the run are compared with the bytes and sample count that ffmpeg and ffprobe
 * report.
 */
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeSubStream.h"
#include "deaudio/deExceptions.h"
#include "platform/system/FileStream.h"
#include "platform/system/MemoryStream.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/RiffBytes.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;

namespace {

// A 16-byte PCM body for 2-channel, 44.1 kHz, 16-bit audio, so the chunk takes 24 bytes. A file of
// it plus a data chunk puts the audio at 12 + 24 + 8 = 44.
const QByteArray pcmFmt = Chunk("fmt ", PcmFmtBody(2, 44100, 16));
// Sixteen bytes, that is four whole 4-byte frames of that format.
const QByteArray audio = "0123456789ABCDEF";

struct MalformedCase {
    const char* name;
    QByteArray file;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RiffReaderRejects : public testing::TestWithParam<MalformedCase> {};

// Every file here must make the constructor throw. Several pair with accepted cases below, marking
// where the reader draws its limits: a RIFF size of zero with and without audio, and a 514-byte
// format body against a normal one.
const MalformedCase malformedCases[] = {
    {"Empty", QByteArray()},
    {"ShortHeader", QByteArray("RIFF\x10\0", 6)},
    {"LowerCaseRiff", RiffFile(pcmFmt + Chunk("data", audio), {}, "riff")},
    // A writer that never finished its file, and left no audio in it.
    {"RiffSizeZeroWithoutAudio", RiffFile(pcmFmt + Chunk("data", {}), 0u)},
    {"NotWave", QByteArray("RIFF\x20\0\0\0AVI ", 12) + pcmFmt + Chunk("data", audio)},
    {"FormatLargerThan512", RiffFile(Chunk("fmt ", QByteArray(514, '\1')) + Chunk("data", audio))},
    {"NoFormat", RiffFile(Chunk("data", audio))},
    {"NoData", RiffFile(pcmFmt + Chunk("LIST", "INFO"))},
    // A huge declared size moves the walk past the end instead of wrapping around.
    {"HugeChunkBeforeData",
     RiffFile(pcmFmt + Chunk("junk", "x", 0xFFFFFFF0u) + Chunk("data", audio))},
};

}  // namespace

// Only EACMAudioReadError is caught, so a constructor that returns, or that throws any other type,
// fails the case.
TEST_P(RiffReaderRejects, MalformedFile)
{
    platform::MemoryStream stream(GetParam().file);
    try {
        TdeRIFFAudioReader reader(stream);
        FAIL() << "accepted";
    } catch (const EACMAudioReadError& error) {
        EXPECT_EQ(error.Message(), "Invalid file format.");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RiffReaderRejects, testing::ValuesIn(malformedCases),
                         [](const auto& info) { return info.param.name; });

namespace {

struct AcceptedCase {
    const char* name;
    QByteArray file;
    // Offset of the first audio byte from the start of the file.
    std::int64_t dataStart;
    QByteArray data;  // what the audio window holds
};

void PrintTo(const AcceptedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RiffReaderAccepts : public testing::TestWithParam<AcceptedCase> {};

const QByteArray oddFmt = Chunk("fmt ", PcmFmtBody(2, 44100, 16) + Le16(0) + "x");  // 19 bytes
const QByteArray oddList = Chunk("LIST", "INFOabc", {}, true);     // 7 bytes and a pad byte
const QByteArray oddListJunkPad = Chunk("LIST", "INFOabc") + "X";  // a pad byte that is not 0
// Enough audio for a misread header in front of a small chunk to fit the file as well.
const QByteArray longAudio = audio.repeated(128);

// Data starts: the 12-byte RIFF header, the 24-byte pcmFmt and the 8-byte data header give 44.
// With the data chunk first it is 12 + 8 = 20. An odd LIST chunk of 8 + 7 + 1 pad adds 16, and the
// unpadded 19-byte format gives 12 + 27 + 8 = 47.
const AcceptedCase acceptedCases[] = {
    {"Canonical", RiffFile(pcmFmt + Chunk("data", audio)), 44, audio},
    {"LowerCaseChunkIds", RiffFile(Chunk("FmT ", PcmFmtBody(2, 44100, 16)) + Chunk("DaTa", audio)),
     44, audio},
    {"DataBeforeFormat", RiffFile(Chunk("data", audio) + pcmFmt), 20, audio},
    {"OddChunkWithPadByte", RiffFile(pcmFmt + oddList + Chunk("data", audio)), 44 + 16, audio},
    {"OddChunkWithoutPadByte", RiffFile(oddFmt + Chunk("data", audio)), 47, audio},
    {"OddChunkWithJunkPadByte", RiffFile(pcmFmt + oddListJunkPad + Chunk("data", audio)), 44 + 16,
     audio},
    {"JunkPadByteBeforeAnotherChunk",
     RiffFile(pcmFmt + oddListJunkPad + Chunk("LIST", "INFO") + Chunk("data", longAudio)),
     44 + 16 + 12, longAudio},
    {"TruncatedData", RiffFile(pcmFmt + Chunk("data", audio, 1000)), 44, audio},
    {"EmptyDataAtTheEnd", RiffFile(pcmFmt + Chunk("data", {})), 44, {}},
    {"EmptyDataBeforeAChunk",
     RiffFile(pcmFmt + Chunk("data", {}) + Chunk("LIST", "INFOabcd")),
     44,
     {}},
    {"RiffSizeIgnored", RiffFile(pcmFmt + Chunk("data", audio), 4u), 44, audio},
    {"RiffSizeZero", RiffFile(pcmFmt + Chunk("data", audio), 0u), 44, audio},
    // Files a writer never finished: the audio runs to the end of the file, in whole blocks.
    {"UnfinishedDataSize", RiffFile(pcmFmt + Chunk("data", audio + "xyz", 0u)), 44, audio},
    {"UnfinishedRiffAndDataSize", RiffFile(pcmFmt + Chunk("data", audio, 0u), 0u), 44, audio},
};

}  // namespace

TEST_P(RiffReaderAccepts, WellFormedVariant)
{
    const AcceptedCase& c = GetParam();
    platform::MemoryStream stream(c.file);
    TdeRIFFAudioReader reader(stream);
    EXPECT_EQ(reader.GetFormat().FormatTag(), 1);
    EXPECT_EQ(reader.GetFormat().Channels(), 2);
    EXPECT_EQ(reader.GetFormat().SamplesPerSec(), 44100u);
    EXPECT_EQ(reader.DataStart(), c.dataStart);
    // The reported length follows the bytes present in whole frames, not the declared size. In
    // UnfinishedDataSize the size reads 0 and 19 bytes follow, so 16 bytes are expected and the 3
    // left over are dropped.
    EXPECT_EQ(reader.StreamSize(0), c.data.size());

    std::unique_ptr<TdeSubStream> window(reader.CreateCurrentSubStream());
    // The 64 spare bytes make a window that ran past the data chunk show up as a longer read.
    QByteArray read(c.data.size() + 64, '\0');
    read.resize(window->Read(read.data(), read.size()));
    EXPECT_EQ(read, c.data);
}

INSTANTIATE_TEST_SUITE_P(Files, RiffReaderAccepts, testing::ValuesIn(acceptedCases),
                         [](const auto& info) { return info.param.name; });

TEST(RiffReader, PcmFormatChunkKeepsTheResetExtraSizeAndTheLastFormatWins)
{
    QByteArray mono = PcmFmtBody(1, 8000, 8);
    // The stereo 44.1 kHz fmt chunk comes first and a mono 8 kHz 8-bit one second. The reader must
    // end with the second and report no extra bytes.
    platform::MemoryStream stream(RiffFile(pcmFmt + Chunk("fmt ", mono) + Chunk("data", audio)));
    TdeRIFFAudioReader reader(stream);
    EXPECT_EQ(reader.GetFormat().Channels(), 1);
    EXPECT_EQ(reader.GetFormat().SamplesPerSec(), 8000u);
    EXPECT_EQ(reader.GetFormat().ExtraSize(), 0);
}

TEST(RiffReader, ReadDataAlwaysStartsAtTheAudio)
{
    platform::MemoryStream stream(RiffFile(pcmFmt + Chunk("data", audio) + Chunk("LIST", "tail")));
    TdeRIFFAudioReader reader(stream);
    QByteArray buffer(100, '\0');
    EXPECT_EQ(reader.ReadData(buffer.data(), 4), 4);
    // After the 4-byte read, a read of 100 returns all 16 audio bytes from the first one, not the
    // 12 that follow the earlier read. It also stops at the data chunk's end, before the LIST
    // chunk.
    EXPECT_EQ(reader.ReadData(buffer.data(), 100), audio.size()) << "never past the data chunk";
    EXPECT_EQ(buffer.left(audio.size()), audio);
}

TEST(RiffReader, WindowsLeaveTheReadersListWhenDeletedAndTheRestGoWithTheReader)
{
    platform::MemoryStream stream(RiffFile(pcmFmt + Chunk("data", audio)));
    auto reader = std::make_unique<TdeRIFFAudioReader>(stream);
    // The reader makes all three windows. The test deletes first and second, which must drop out
    // of the reader's list, while third stays for the reader to delete.
    TdeSubStream* first = reader->CreateSubStream(0);
    TdeSubStream* second = reader->CreateCurrentSubStream();
    TdeSubStream* third = reader->CreateSubStream(0);
    delete first;
    delete second;
    char c;
    EXPECT_EQ(third->Read(&c, 1), 1);
    reader.reset();  // deletes the third window; the sanitizer build sees any double free or leak
}

namespace {

// Files made by other programs during the test run.
struct ForeignCase {
    const char* name;
    const char* program;
    QStringList arguments;  // the output path is appended
    std::uint16_t tag, channels;
    std::uint32_t rate;
    std::uint16_t bits, extraSize;
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.name;
}

class RiffReaderForeign : public testing::TestWithParam<ForeignCase> {};

const ForeignCase foreignCases[] = {
    {"SoxU8Mono", "sox", {"-n", "-b", "8", "-c", "1", "-r", "8000", "-t", "wav"}, 1, 1, 8000, 8, 0},
    {"Sox24BitExtensible",
     "sox",
     {"-n", "-b", "24", "-c", "2", "-r", "44100", "-t", "wav"},
     0xFFFE,
     2,
     44100,
     24,
     22},
    {"FfmpegS16WithListChunk",
     "ffmpeg",
     {"-v", "error", "-f", "lavfi", "-i", "sine=d=0.3", "-metadata", "title=odd", "-c:a",
      "pcm_s16le"},
     1,
     1,
     44100,
     16,
     0},
    {"FfmpegOddBextChunkWithPad",
     "ffmpeg",
     {"-v", "error", "-f", "lavfi", "-i", "sine=d=0.3", "-write_bext", "1", "-metadata",
      "coding_history=ab", "-c:a", "pcm_s16le"},
     1,
     1,
     44100,
     16,
     0},
    {"Ffmpeg24BitExtensible",
     "ffmpeg",
     {"-v", "error", "-f", "lavfi", "-i", "sine=d=0.3", "-ac", "2", "-c:a", "pcm_s24le"},
     0xFFFE,
     2,
     44100,
     24,
     22},
    {"FfmpegU8",
     "ffmpeg",
     {"-v", "error", "-f", "lavfi", "-i", "sine=d=0.3", "-c:a", "pcm_u8"},
     1,
     1,
     44100,
     8,
     0},
};

}  // namespace

TEST_P(RiffReaderForeign, ReadsFormatAndDataWindow)
{
    const ForeignCase& c = GetParam();
    TestDir dir;
    const QString path = dir.File("foreign.wav");
    QStringList arguments = c.arguments;
    // sox takes the output path before its synth effect, which makes a 0.3 s, 440 Hz sine. ffmpeg
    // gets -y to overwrite, and the path last.
    if (QString(c.program) == "sox")
        arguments << path << "synth"
                  << "0.3"
                  << "sine"
                  << "440";
    else
        arguments << "-y" << path;
    RunTool(c.program, arguments);

    platform::FileStream file(path, platform::FileStream::Mode::OpenRead);
    TdeRIFFAudioReader reader(file);
    const TdeWaveFormat& format = reader.GetFormat();
    EXPECT_EQ(format.FormatTag(), c.tag);
    EXPECT_EQ(format.Channels(), c.channels);
    EXPECT_EQ(format.SamplesPerSec(), c.rate);
    EXPECT_EQ(format.BitsPerSample(), c.bits);
    EXPECT_EQ(format.ExtraSize(), c.extraSize);

    std::unique_ptr<TdeSubStream> window(reader.CreateCurrentSubStream());
    // The window is read in one call sized to its own Size(), and must hand back every byte.
    QByteArray data(window->Size(), '\0');
    EXPECT_EQ(window->Read(data.data(), data.size()), data.size());
    EXPECT_TRUE(data == ExtractAudioBytes(path)) << "the data window differs from ffmpeg's";
    // Whole frames in the window, that is bytes divided by BlockAlign, must match the probe's
    // sample count.
    EXPECT_EQ(data.size() / format.BlockAlign(), ProbeAudio(path).samples);
}

INSTANTIATE_TEST_SUITE_P(Programs, RiffReaderForeign, testing::ValuesIn(foreignCases),
                         [](const auto& info) { return info.param.name; });
