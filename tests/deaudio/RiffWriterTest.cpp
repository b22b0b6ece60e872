/*
 * Writes WAV files with TdeRIFFAudioWriter over file, memory and test streams, then checks the
 * header fields byte by byte with Le32At. Results are cross-checked against ffprobe and ffmpeg, or
 * sox where ffmpeg refuses a file. The tests cover PCM and MPEG Layer-3 formats, an odd-sized fmt
 * chunk, and a writer starting mid-stream. They also check that the header is written only with
 * the first non-empty block and that a file copied mid-recording is readable. Further tests cover
 * the once-per-second flush policy, rollback after a short write, and the refusal to pass the 4 GB
 * RIFF limit.
 */
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "deaudio/deExceptions.h"
#include "platform/system/FileStream.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestStreams.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

using platform::FileStream;
using testsupport::PcmFormat;
using testsupport::TestDir;

namespace {

// Reads the little-endian 32-bit value at offset; the caller keeps offset + 4 within bytes.
std::uint32_t Le32At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Deterministic bytes. The i >> 8 term stops the pattern from repeating every 256 bytes, so a
// block written in the wrong place shows: with seed 1, byte 0 is 7 and byte 256 is 8.
QByteArray Pattern(qsizetype size, int seed = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

// Writes the audio in blocks of the given size through a writer over a new file.
void WriteWav(const QString& path, const TdeWaveFormat& format, const QByteArray& audio,
              qsizetype blockSize)
{
    // The writer is declared after the file, so it is destroyed first and finishes its header
    // while the stream is still open.
    FileStream file(path, FileStream::Mode::Create);
    TdeRIFFAudioWriter writer(file);
    writer.SetFormat(format);
    // The last block is shorter when the size is not a multiple. U8Mono8k writes 12000 bytes as
    // nine blocks of 1333 and one of 3.
    for (qsizetype at = 0; at < audio.size(); at += blockSize)
        writer.WriteAudio(audio.constData() + at, std::min(blockSize, audio.size() - at));
}

// ffprobe and ffmpeg, which share no code with us, see the same format, length and samples.
void ExpectIndependentReaderAgrees(const QString& path, const TdeWaveFormat& format,
                                   const QByteArray& audio)
{
    const testsupport::ProbedAudio probed = testsupport::ProbeAudio(path);
    EXPECT_EQ(probed.formatTag, format.FormatTag());
    EXPECT_EQ(probed.channels, format.Channels());
    EXPECT_EQ(probed.sampleRate, static_cast<int>(format.SamplesPerSec()));
    // Bit depth and sample count are compared for integer PCM only. Other tags are checked by
    // channels, rate and the extracted bytes.
    if (format.FormatTag() == TdeWaveFormat::PCM) {
        EXPECT_EQ(probed.bitsPerSample, format.BitsPerSample());
        EXPECT_EQ(probed.samples, audio.size() / format.BlockAlign());
    }
    EXPECT_TRUE(testsupport::ExtractAudioBytes(path) == audio) << "samples differ";
}

struct PcmCase {
    const char* name;
    std::uint16_t tag, channels;
    std::uint32_t rate;
    std::uint16_t bits;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PcmCase& c, std::ostream* os)
{
    *os << c.name;
}

class RiffWriterPcm : public testing::TestWithParam<PcmCase> {};

const PcmCase pcmCases[] = {
    {"U8Mono8k", 1, 1, 8000, 8},
    {"S16Stereo44k", 1, 2, 44100, 16},
    {"S24Stereo48k", 1, 2, 48000, 24},
    {"F32Mono96k", 3, 1, 96000, 32},
};

}  // namespace

TEST_P(RiffWriterPcm, WritesACanonicalFileThatOthersRead)
{
    const PcmCase& c = GetParam();
    const TdeWaveFormat format = PcmFormat(c.tag, c.channels, c.rate, c.bits);
    // A second and a half, in blocks of a sixth of a second as the recorder writes them.
    const QByteArray audio = Pattern(format.AvgBytesPerSec() * 3 / 2);
    TestDir dir;
    const QString path = dir.File("pcm.wav");
    WriteWav(path, format, audio, format.AvgBytesPerSec() / 6);

    const QByteArray file = testsupport::ReadFile(path);
    // Float PCM takes an 18-byte fmt body and integer PCM a 16-byte one, so header - 28 gives 18
    // or 16.
    const qsizetype header = c.tag == 1 ? 44 : 46;  // PCM stores no cbSize
    ASSERT_EQ(file.size(), header + audio.size());
    EXPECT_EQ(file.left(4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes, and the data size everything after
    // the header.
    EXPECT_EQ(Le32At(file, 4), file.size() - 8);
    EXPECT_EQ(file.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32At(file, 16), static_cast<std::uint32_t>(header - 28));
    EXPECT_EQ(file.mid(header - 8, 4), "data");
    EXPECT_EQ(Le32At(file, header - 4), file.size() - header);
    EXPECT_EQ(file.mid(header), audio);
    ExpectIndependentReaderAgrees(path, format, audio);
}

INSTANTIATE_TEST_SUITE_P(Formats, RiffWriterPcm, testing::ValuesIn(pcmCases),
                         [](const auto& info) { return info.param.name; });

TEST(RiffWriter, CompressedFormatKeepsItsExtraBytes)
{
    // Real MPEG Layer-3 frames, so that the independent reader can decode what it finds.
    TestDir dir;
    const QString mp3 = dir.File("tone.mp3");
    testsupport::RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=1", "-ac",
                                    "2", "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                                    "-id3v2_version", "0", mp3});
    const QByteArray frames = testsupport::ReadFile(mp3);
    ASSERT_FALSE(frames.isEmpty());

    const TdeWaveFormat format = testsupport::Mp3Format();

    const QString path = dir.File("mp3.wav");
    WriteWav(path, format, frames, 4096);
    const QByteArray file = testsupport::ReadFile(path);
    // The 30 format bytes start at 20, so the data header sits at 50 and the audio at 58.
    EXPECT_EQ(Le32At(file, 16), 30u) << "18 + cbSize";
    EXPECT_EQ(file.mid(20, 30),
              QByteArray(reinterpret_cast<const char*>(format.WaveFormatEx()), 30));
    EXPECT_EQ(file.mid(50, 4), "data");
    EXPECT_EQ(file.mid(58), frames) << "audio starts at 58; no fact chunk";
    ExpectIndependentReaderAgrees(path, format, frames);
}

TEST(RiffWriter, OddFormatChunkGetsNoPadByte)
{
    // 32-bit float with 13 extra bytes: F = 31.
    TdeWaveFormat format = PcmFormat(3, 1, 8000, 32);
    format.SetExtraSize(13);
    const float samples[] = {0.5f, -0.25f, 0.125f, -0.75f};
    const QByteArray audio(reinterpret_cast<const char*>(samples), sizeof samples);
    TestDir dir;
    const QString path = dir.File("odd.wav");
    WriteWav(path, format, audio, audio.size());

    const QByteArray file = testsupport::ReadFile(path);
    // 18 record bytes plus 13 extra give 31. With no pad, the data header starts at 20 + 31 = 51
    // and the audio at 59.
    EXPECT_EQ(Le32At(file, 16), 31u);
    EXPECT_EQ(file.mid(51, 4), "data") << "directly after the 31 format bytes";
    EXPECT_EQ(file.mid(59), audio);

    platform::FileStream stream(path, FileStream::Mode::OpenRead);
    TdeRIFFAudioReader reader(stream);
    EXPECT_EQ(std::memcmp(reader.GetFormat().WaveFormatEx(), format.WaveFormatEx(), 31), 0);
    EXPECT_EQ(reader.DataStart(), 59);
    EXPECT_EQ(reader.DataSize(), audio.size());

    // ffmpeg expects a pad byte here and gives up; sox reads such files as they are.
    EXPECT_EQ(testsupport::RunTool("soxi", {"-r", path}).trimmed(), "8000");
    EXPECT_EQ(testsupport::RunTool("soxi", {"-s", path}).trimmed(), "4");
    EXPECT_EQ(testsupport::RunTool("sox", {path, "-t", "f32", "-"}), audio);
}

TEST(RiffWriter, SizesAreRelativeToTheWritersStart)
{
    TestDir dir;
    const QString path = dir.File("offset.bin");
    const TdeWaveFormat format = PcmFormat(1, 2, 22050, 16);
    // One second of 22.05 kHz stereo 16-bit, 88200 bytes.
    const QByteArray audio = Pattern(22050 * 4);
    {
        FileStream file(path, FileStream::Mode::Create);
        // With 100 bytes in front, the writer starts at 100 and counts every size from there. The
        // RIFF size sits at 104 and the data size at 100 + 40 = 140.
        file.Write(Pattern(100, 9).constData(), 100);
        TdeRIFFAudioWriter writer(file);
        EXPECT_EQ(writer.StartPosition(), 100);
        writer.SetFormat(format);
        writer.WriteAudio(audio.constData(), audio.size());
    }
    const QByteArray file = testsupport::ReadFile(path);
    EXPECT_EQ(file.left(100), Pattern(100, 9)) << "what came before stays";
    EXPECT_EQ(file.mid(100, 4), "RIFF");
    EXPECT_EQ(Le32At(file, 104), file.size() - 100 - 8);
    EXPECT_EQ(Le32At(file, 140), static_cast<std::uint32_t>(audio.size()));
    const QString wav = dir.File("extracted.wav");
    // The part from byte 100 on must be a complete WAV file by itself.
    testsupport::WriteFile(wav, file.mid(100));
    ExpectIndependentReaderAgrees(wav, format, audio);
}

TEST(RiffWriter, WriterWithoutAudioWritesNothingAndEmptyBlocksChangeNothing)
{
    platform::MemoryStream untouched;
    {
        TdeRIFFAudioWriter writer(untouched);
    }
    // A writer that got no audio leaves the stream empty. The header is written only with the
    // first non-empty block, and zero-sized blocks neither write it nor count.
    EXPECT_EQ(untouched.Size(), 0);

    platform::MemoryStream stream;
    {
        TdeRIFFAudioWriter writer(stream);
        writer.WriteAudio("ignored", 0);
        EXPECT_EQ(stream.Size(), 0);
        writer.WriteAudio("ab", 2);
        writer.WriteAudio("ignored", 0);
        writer.WriteAudio("cd", 2);
        EXPECT_EQ(writer.BytesWritten(), 4);
    }
    EXPECT_EQ(stream.Size(), 48) << "one header, four audio bytes";
    EXPECT_EQ(stream.Data().mid(44), "abcd");
}

TEST(RiffWriter, FormatTagZeroIsAPreconditionFailure)
{
    platform::MemoryStream stream;
    TdeRIFFAudioWriter writer(stream);
    writer.GetFormat().SetFormatTag(0);
    // The tag check fires before the header is written, so nothing reaches the stream.
    EXPECT_THROW(writer.WriteAudio("ab", 2), platform::AssertionFailure);
    EXPECT_EQ(stream.Size(), 0);
}

TEST(RiffWriter, UnfinishedRecordingIsReadableUpToTheLastSecond)
{
    TestDir dir;
    const QString path = dir.File("crash.wav");
    const TdeWaveFormat format = PcmFormat(1, 2, 48000, 16);
    const QByteArray audio = Pattern(format.AvgBytesPerSec() * 5 / 2);
    // 192000 / 6 + 4 = 32004 bytes per block, so the 480000 bytes take fourteen full blocks and a
    // shorter fifteenth.
    const qsizetype block = format.AvgBytesPerSec() / 6 + 4;  // as the recorder sizes its buffers

    FileStream file(path, FileStream::Mode::Create);
    auto writer = std::make_unique<TdeRIFFAudioWriter>(file);
    writer->SetFormat(format);
    qsizetype written = 0;
    // Copies the file as it stands now and reads the copy. Its data size must lie between what was
    // written minus one second (192000 bytes) and what was written, and ffmpeg must agree with
    // that many leading bytes.
    auto expectReadable = [&](qsizetype atLeast) {
        // What another program sees now, as if this one had died here.
        const QString copy = dir.File("copy.wav");
        QFile::remove(copy);
        QFile::copy(path, copy);
        FileStream stream(copy, FileStream::Mode::OpenRead);
        TdeRIFFAudioReader reader(stream);
        EXPECT_GE(reader.DataSize(), atLeast);
        EXPECT_LE(reader.DataSize(), written);
        ExpectIndependentReaderAgrees(copy, format, audio.left(reader.DataSize()));
    };
    writer->WriteAudio(audio.constData(), block);
    written = block;
    // Right after the first block, all of it must already be readable.
    expectReadable(block);
    while (written < audio.size()) {
        const qsizetype n = std::min(block, audio.size() - written);
        writer->WriteAudio(audio.constData() + written, n);
        written += n;
        expectReadable(written - format.AvgBytesPerSec());
    }
    writer.reset();
    // Once the writer is destroyed, the whole recording must be readable.
    expectReadable(audio.size());
}

TEST(RiffWriter, LiveAudioIsFlushedToTheMediumOncePerSecondAndFastWritesAreNot)
{
    struct FlushCountingStream : platform::MemoryStream {
        // Counts flush requests instead of flushing, so the test sees when the writer asks the
        // medium to flush.
        void Flush() override { ++flushes; }
        int flushes = 0;
    } stream;
    TdeRIFFAudioWriter writer(stream);
    writer.SetFormat(PcmFormat(1, 1, 8000, 8));
    const QByteArray second = Pattern(8000);
    const auto writeSeconds = [&](int seconds) {
        for (int i = 0; i < seconds; ++i)
            writer.WriteAudio(second.constData(), second.size());
    };
    // 1.1 s, a little more than the one-second flush interval.
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); };

    writeSeconds(1);
    EXPECT_EQ(stream.flushes, 0) << "less than a second since the writer began";
    pause();
    writeSeconds(1);
    EXPECT_EQ(stream.flushes, 1) << "two seconds of audio in 1.1 s: live";
    writeSeconds(1);
    EXPECT_EQ(stream.flushes, 1) << "at most once per second";

    // Ten seconds written at once put the audio far ahead of the clock. After the pause, one more
    // second must still bring no flush.
    writeSeconds(10);
    pause();
    writeSeconds(1);
    EXPECT_EQ(stream.flushes, 1) << "eleven seconds of audio in 1.1 s: a conversion";
}

TEST(RiffWriter, FullMediumRaisesAndLeavesTheFileCompleteUpToThePreviousBlock)
{
    // Room for the header, two blocks of 1000 bytes and part of a third.
    testsupport::CapacityStream stream(44 + 2500);
    const TdeWaveFormat format = PcmFormat(1, 2, 44100, 16);
    const QByteArray audio = Pattern(3000);
    {
        TdeRIFFAudioWriter writer(stream);
        writer.SetFormat(format);
        writer.WriteAudio(audio.constData(), 1000);
        writer.WriteAudio(audio.constData() + 1000, 1000);
        try {
            // 44 + 2000 bytes are in place. This block needs 1000 more, but only 500 fit.
            writer.WriteAudio(audio.constData() + 2000, 1000);
            FAIL() << "a short write went unnoticed";
        } catch (const EACMAudioStreamError& error) {
            EXPECT_EQ(error.Message(), "Error writing audio file.");
        }
        EXPECT_EQ(writer.BytesWritten(), 2000);
        EXPECT_EQ(stream.Size(), 2044) << "the partial block is taken back";
        platform::MemoryStream snapshot(stream.Data());
        TdeRIFFAudioReader reader(snapshot);
        EXPECT_EQ(reader.DataSize(), 2000) << "complete even before the writer is gone";
    }
    // Rewinds the same stream before reading it again once the writer is gone.
    stream.SetPosition(0);
    TdeRIFFAudioReader reader(stream);
    EXPECT_EQ(reader.DataSize(), 2000);
    EXPECT_EQ(stream.Data().mid(44), audio.left(2000));
}

TEST(RiffWriter, FailedFirstBlockLeavesNoHalfHeader)
{
    // 30 bytes cannot hold the 44-byte header, so the first block fails and the stream must stay
    // at size 0.
    testsupport::CapacityStream stream(30);
    {
        TdeRIFFAudioWriter writer(stream);
        EXPECT_THROW(writer.WriteAudio("abcd", 4), EACMAudioStreamError);
        EXPECT_EQ(stream.Size(), 0);
        EXPECT_EQ(writer.BytesWritten(), 0);
    }
    EXPECT_EQ(stream.Size(), 0);

    // On Linux, /dev/full opens, but every write to it fails as if the device were full.
    FileStream full("/dev/full", FileStream::Mode::OpenReadWrite);
    TdeRIFFAudioWriter writer(full);
    EXPECT_THROW(writer.WriteAudio("abcd", 4), EACMAudioStreamError) << "a real full device";
}

TEST(RiffWriter, FileNeverPassesTheFourGigabyteLimit)
{
    testsupport::HeaderOnlyStream stream;
    // 64 MiB blocks. Sixty-three make 4227858432 bytes; a 64th would make 2^32 bytes of audio and
    // a RIFF size of 36 + 2^32, more than 32 bits hold.
    const QByteArray block(64 << 20, '\0');
    std::int64_t accepted = 0;
    {
        TdeRIFFAudioWriter writer(stream);
        writer.SetFormat(PcmFormat(1, 2, 48000, 16));
        try {
            for (int i = 0; i < 70; ++i) {
                writer.WriteAudio(block.constData(), block.size());
                accepted += block.size();
            }
            FAIL() << "wrote past 4 GB";
        } catch (const EACMAudioStreamError& error) {
            EXPECT_EQ(error.Message(),
                      "The audio file cannot grow beyond 4 GB, the size limit of a WAV file.");
        }
        EXPECT_EQ(accepted, 63LL * block.size()) << "the 64th block would pass 2^32 - 1 + 8";
        EXPECT_EQ(stream.Size(), 44 + accepted);
    }
    const QByteArray header = stream.Header().Data();
    // 36 + 4227858432 = 4227858468 in the RIFF size and 4227858432 in the data size, both below
    // 2^32.
    EXPECT_EQ(Le32At(header, 4), 36 + accepted);
    EXPECT_EQ(Le32At(header, 40), accepted);
}
