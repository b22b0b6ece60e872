// WAV files as users bring them: made here by sox and ffmpeg in every sample format and codec the
// library reads, with the chunks other programs add, then damaged the ways files get damaged.
// Each is read, described and converted to 16-bit PCM through the conversion engine, as the
// recorder converts a file, and compared with ffmpeg's own decode of it.

#include "deaudio/TdeAudioConvertor.h"
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeSubStream.h"
#include "platform/system/Exception.h"
#include "platform/system/FileStream.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/SignalCompare.h"
#include "tests/support/TestFiles.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <memory>
#include <string>

using testsupport::RunTool;
using testsupport::TestDir;

namespace {

// What the library made of a file.
struct Conversion {
    std::string description;
    std::string error;  // the message of the failure; empty when the file converted
    int channels = 0;   // of the PCM below
    QByteArray pcm;     // 16-bit PCM at the file's rate
};

// Reads, describes and converts a file to 16-bit PCM of its rate and of `channels` channels (its
// own count when 0).
Conversion ConvertToPcm16(const QString& path, int channels = 0)
{
    Conversion result;
    try {
        platform::FileStream file(path, platform::FileStream::Mode::OpenRead);
        TdeRIFFAudioReader reader(file);
        const TdeWaveFormat& format = reader.GetFormat();
        result.description = format.Description();
        result.channels = channels != 0 ? channels : format.Channels();
        TdeAudioConvertor convertor;
        convertor.SetFormatIn(format);
        convertor.SetFormatOut(testsupport::PcmFormat(
            1, static_cast<std::uint16_t>(result.channels), format.SamplesPerSec(), 16));
        convertor.SetOnAudioConverted([&](QObject*, const void* data, std::int32_t size, bool&) {
            result.pcm.append(static_cast<const char*>(data), size);
        });
        convertor.Open();
        std::unique_ptr<TdeSubStream> audio(reader.CreateCurrentSubStream());
        convertor.ConvertStream(*audio);
    } catch (const platform::Exception& error) {
        result.error = error.Message();
    }
    return result;
}

// ffmpeg's decode of a file to 16-bit PCM, mixed to `channels` when not 0.
QByteArray FfmpegPcm16(const QString& path, int channels = 0)
{
    QStringList arguments = {"-v", "error", "-i", path};
    if (channels != 0)
        arguments << "-ac" << QString::number(channels);
    arguments << "-f"
              << "s16le"
              << "-acodec"
              << "pcm_s16le"
              << "-";
    return RunTool("ffmpeg", arguments);
}

// A command that writes a WAV file to the path it is given.
using Maker = std::function<void(const QString& path)>;

// sox's synthesiser, 0.6 s of a tone (0.1 s when asked) at half scale, written with `options`.
Maker Sox(QStringList options, const char* seconds = "0.6")
{
    return [=](const QString& path) {
        RunTool("sox", QStringList{"-n"} + options
                           + QStringList{path, "synth", seconds, "sine", "440", "vol", "0.5"});
    };
}

// ffmpeg's tone source at `rate`, written with `options`.
Maker Ffmpeg(int rate, QStringList options, const char* seconds = "0.6")
{
    return [=](const QString& path) {
        RunTool("ffmpeg", QStringList{"-v", "error", "-f", "lavfi", "-i",
                                      QString("sine=f=440:d=%1:r=%2").arg(seconds).arg(rate)}
                              + options + QStringList{"-y", path});
    };
}

// Several channels, each its own tone, in the speaker layout `layout`.
Maker FfmpegChannels(int count, const char* layout)
{
    return [=](const QString& path) {
        QStringList tones;
        for (int c = 0; c < count; ++c)
            tones << QString("sin(2*PI*%1*t)*0.3").arg(200 + 100 * c);
        RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                           QString("aevalsrc=%1:s=48000:d=0.6:c=%2").arg(tones.join('|'), layout),
                           "-c:a", "pcm_s16le", "-y", path});
    };
}

struct RealFile {
    const char* name;
    Maker make;
    // The most frames the two decodes may differ by (a codec frame), and whether their samples
    // are equal (codecs that decode the same bits the same way).
    int frameTolerance = 0;
    bool sameSamples = true;
    int channels = 0;  // converted to this many channels, when not the file's own
};

void PrintTo(const RealFile& c, std::ostream* os)
{
    *os << c.name;
}

class ForeignFiles : public testing::TestWithParam<RealFile> {};

const RealFile realFiles[] = {
    {"SoxU8", Sox({"-b", "8", "-e", "unsigned", "-c", "1", "-r", "8000"})},
    {"SoxS16", Sox({"-b", "16", "-c", "2", "-r", "44100"})},
    {"SoxS24Extensible", Sox({"-b", "24", "-c", "2", "-r", "48000"})},
    {"SoxS32", Sox({"-b", "32", "-c", "1", "-r", "96000"})},
    {"SoxFloat32", Sox({"-e", "floating-point", "-b", "32", "-c", "2", "-r", "44100"})},
    {"SoxFloat64", Sox({"-e", "floating-point", "-b", "64", "-c", "1", "-r", "22050"})},
    {"SoxSixChannels", Sox({"-b", "16", "-c", "6", "-r", "48000"})},
    {"SoxImaAdpcm", Sox({"-e", "ima-adpcm", "-c", "1", "-r", "8000"}), 505},
    {"SoxMsAdpcm", Sox({"-e", "ms-adpcm", "-c", "2", "-r", "22050"}), 500},
    {"SoxGsm", Sox({"-e", "gsm-full-rate", "-c", "1", "-r", "8000"}), 320},
    {"SoxALawTenthOfASecond", Sox({"-e", "a-law", "-c", "1", "-r", "8000"}, "0.1")},
    {"SoxMuLaw", Sox({"-e", "u-law", "-c", "2", "-r", "8000"})},
    {"FfmpegListChunk", Ffmpeg(44100, {"-metadata", "title=odd", "-c:a", "pcm_s16le"})},
    {"FfmpegOddBextChunk",
     Ffmpeg(44100, {"-write_bext", "1", "-metadata", "coding_history=ab", "-c:a", "pcm_s16le"})},
    {"FfmpegJunkChunk", Ffmpeg(32000, {"-rf64", "auto", "-c:a", "pcm_s16le"})},
    {"FfmpegS24Extensible", Ffmpeg(48000, {"-ac", "2", "-c:a", "pcm_s24le"})},
    {"FfmpegFloat64", Ffmpeg(16000, {"-c:a", "pcm_f64le"})},
    {"FfmpegImaAdpcm", Ffmpeg(44100, {"-ac", "2", "-c:a", "adpcm_ima_wav"}), 2041},
    {"FfmpegMsAdpcm", Ffmpeg(11025, {"-c:a", "adpcm_ms"}), 500},
    {"FfmpegGsm", Ffmpeg(8000, {"-c:a", "libgsm_ms"}), 320},
    {"FfmpegALawTenthOfASecond", Ffmpeg(8000, {"-c:a", "pcm_alaw"}, "0.1")},
    {"FfmpegMuLaw", Ffmpeg(8000, {"-ac", "2", "-c:a", "pcm_mulaw"})},
    // MP3 and MP2: ffmpeg decodes in floating point, the library in fixed point.
    {"FfmpegMp3", Ffmpeg(44100, {"-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"}), 1152, false},
    {"FfmpegMp3VariableRate", Ffmpeg(44100, {"-ac", "2", "-c:a", "libmp3lame", "-q:a", "4"}), 1152,
     false},
    {"FfmpegMp3LowRate", Ffmpeg(24000, {"-ac", "2", "-c:a", "libmp3lame", "-b:a", "8k"}), 576,
     false},
    {"FfmpegMp2", Ffmpeg(48000, {"-ac", "2", "-c:a", "mp2", "-b:a", "192k"}), 1152, false},
    // 7.1 with four height speakers, mixed down to stereo.
    {"FfmpegTwelveChannelsToStereo", FfmpegChannels(12, "FL+FR+FC+LFE+BL+BR+SL+SR+TFL+TFR+TBL+TBR"),
     0, false, 2},
};

}  // namespace

TEST_P(ForeignFiles, ConvertLikeFfmpegDecodesThem)
{
    const RealFile& c = GetParam();
    TestDir dir;
    const QString path = dir.File("file.wav");
    c.make(path);
    const Conversion ours = ConvertToPcm16(path, c.channels);
    ASSERT_EQ(ours.error, "");
    EXPECT_NE(ours.description, "");
    const QByteArray theirs = FfmpegPcm16(path, c.channels);
    const int frameBytes = 2 * ours.channels;
    const qsizetype ourFrames = ours.pcm.size() / frameBytes;
    const qsizetype theirFrames = theirs.size() / frameBytes;
    ASSERT_GT(theirFrames, 0);
    EXPECT_NEAR(ourFrames, theirFrames, c.frameTolerance);
    const qsizetype common = std::min(ours.pcm.size(), theirs.size());
    if (c.sameSamples) {
        EXPECT_TRUE(ours.pcm.left(common) == theirs.left(common)) << "the samples differ";
        return;
    }
    const auto match = testsupport::MatchSignals(testsupport::Samples16(theirs.left(common)),
                                                 testsupport::Samples16(ours.pcm.left(common)),
                                                 ours.channels, 0, 1152);
    EXPECT_GT(match.correlation, 0.999);
}

INSTANTIATE_TEST_SUITE_P(Programs, ForeignFiles, testing::ValuesIn(realFiles),
                         [](const auto& info) { return info.param.name; });

namespace {

// The offset of the header of the first chunk `id` in a RIFF file, walking the chunks.
qsizetype ChunkAt(const QByteArray& file, const char (&id)[5])
{
    qsizetype at = 12;
    while (at + 8 <= file.size() && file.mid(at, 4) != id) {
        const qint64 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        at += 8 + size + size % 2;
    }
    EXPECT_LE(at + 8, file.size()) << "no " << id << " chunk";
    return at;
}

void Put16(QByteArray& file, qsizetype at, std::uint16_t value)
{
    qToLittleEndian<quint16>(value, file.data() + at);
}

void Put32(QByteArray& file, qsizetype at, std::uint32_t value)
{
    qToLittleEndian<quint32>(value, file.data() + at);
}

// Field offsets in the body of a "fmt " chunk.
constexpr int FmtChannels = 2, FmtAvgBytesPerSec = 8, FmtBlockAlign = 12;

using Damage = std::function<void(QByteArray& file)>;

Damage SetFmtField16(int field, std::uint16_t value)
{
    return [=](QByteArray& file) { Put16(file, ChunkAt(file, "fmt ") + 8 + field, value); };
}

Damage SetFmtField32(int field, std::uint32_t value)
{
    return [=](QByteArray& file) { Put32(file, ChunkAt(file, "fmt ") + 8 + field, value); };
}

struct DamagedFile {
    const char* name;
    Maker make;     // the file as its program wrote it
    Damage damage;  // what happened to it afterwards
    int channels;   // converted to this many, when not the file's own
    // The message when the library refuses the file; when empty, it reads as ffmpeg reads the
    // undamaged file, less `lostFrames` at the end.
    const char* error;
    int lostFrames = 0;
    bool described = true;  // whether the format has a description
};

void PrintTo(const DamagedFile& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedFiles : public testing::TestWithParam<DamagedFile> {};

const Maker soxStereo = Sox({"-b", "16", "-c", "2", "-r", "44100"});  // 26460 frames

const DamagedFile damagedFiles[] = {
    // No codec knows ADPCM of no channels: it is neither described nor suggested a PCM form.
    {"ImaAdpcmWithoutChannels", Ffmpeg(8000, {"-c:a", "adpcm_ima_wav"}),
     SetFmtField16(FmtChannels, 0), 0, "The requested operation cannot be performed.", 0, false},
    {"MsAdpcmWithoutChannels", Ffmpeg(8000, {"-c:a", "adpcm_ms"}), SetFmtField16(FmtChannels, 0), 0,
     "The requested operation cannot be performed.", 0, false},
    {"PcmClaimingFourGiBPerSecond", soxStereo, SetFmtField32(FmtAvgBytesPerSec, 0xFFFFFFF0), 0, ""},
    {"PcmClaimingNothingPerSecond", soxStereo, SetFmtField32(FmtAvgBytesPerSec, 0), 0, ""},
    {"SmallFileClaiming256MiBPerSecond", Ffmpeg(8000, {"-c:a", "adpcm_ima_wav"}, "0.1"),
     SetFmtField32(FmtAvgBytesPerSec, 256u << 20), 0, ""},
    {"JunkPadByteAfterAnOddChunk",
     Ffmpeg(44100, {"-write_bext", "1", "-metadata", "coding_history=ab", "-c:a", "pcm_s16le"}),
     [](QByteArray& file) {
         const qsizetype bext = ChunkAt(file, "bext");
         const quint32 size = qFromLittleEndian<quint32>(file.constData() + bext + 4);
         ASSERT_EQ(size % 2, 1u);
         ASSERT_EQ(file[bext + 8 + size], '\0');
         file[bext + 8 + size] = 'X';
     },
     0, ""},
    {"PcmFormatChunkOf18BytesWithJunkCbSize", soxStereo,
     [](QByteArray& file) {
         const qsizetype fmt = ChunkAt(file, "fmt ");
         ASSERT_EQ(qFromLittleEndian<quint32>(file.constData() + fmt + 4), 16u);
         Put32(file, fmt + 4, 18);
         file.insert(fmt + 8 + 16, "\xEF\xBE", 2);
         Put32(file, 4, quint32(file.size() - 8));
     },
     0, ""},
    {"TenChannelsWithoutSpeakerPositions",
     Sox({"-b", "16", "-c", "10", "-r", "48000"}),
     {},
     2,
     "Conversion not possible.\nThe 10 channels of the audio have no speaker positions, so they "
     "cannot be mixed to stereo."},
    {"TenChannelsInALayoutThatDoesNotMix",
     FfmpegChannels(10, "FL+FR+FC+LFE+BL+BR+FLC+FRC+BC+SL"),
     {},
     1,
     "Conversion not possible.\nThe channel layout of the audio, 10 channels "
     "(FL+FR+FC+LFE+BL+BR+FLC+FRC+BC+SL), cannot be mixed to mono."},
    {"HundredChannels", soxStereo,
     [](QByteArray& file) {
         SetFmtField16(FmtChannels, 100)(file);
         SetFmtField16(FmtBlockAlign, 200)(file);
     },
     0, "Conversion not possible.\nThe audio has 100 channels; at most 64 can be converted."},
    // A writer that crashed before closing its file left sizes of 0.
    {"UnfinishedDataSize", soxStereo,
     [](QByteArray& file) { Put32(file, ChunkAt(file, "data") + 4, 0); }, 0, ""},
    {"UnfinishedRiffAndDataSize", soxStereo,
     [](QByteArray& file) {
         Put32(file, 4, 0);
         Put32(file, ChunkAt(file, "data") + 4, 0);
     },
     0, ""},
    {"UnfinishedWithinTheLastBlock", soxStereo,
     [](QByteArray& file) {
         Put32(file, ChunkAt(file, "data") + 4, 0);
         file.chop(3);
     },
     0, "", 1},
    {"CutShort", soxStereo, [](QByteArray& file) { file.truncate(44 + 4 * 13230); }, 0, "", 13230},
    {"FormatChunkClaimingGiB", soxStereo,
     [](QByteArray& file) { Put32(file, ChunkAt(file, "fmt ") + 4, 0xFFFFFFF0); }, 0,
     "Invalid file format."},
    {"NotAWavFile", soxStereo, [](QByteArray& file) { file.replace(0, 4, "RIFX"); }, 0,
     "Invalid file format."},
};

// The peak resident memory of the process so far, in MiB.
long PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

TEST_P(DamagedFiles, ReadCorrectlyOrRefusedClearly)
{
    const DamagedFile& c = GetParam();
    TestDir dir;
    const QString original = dir.File("original.wav");
    c.make(original);
    QByteArray bytes = testsupport::ReadFile(original);
    if (c.damage)
        c.damage(bytes);
    const QString damaged = dir.File("damaged.wav");
    testsupport::WriteFile(damaged, bytes);

    const long peakBefore = PeakMiB();
    const Conversion ours = ConvertToPcm16(damaged, c.channels);
    EXPECT_LT(PeakMiB() - peakBefore, 64) << "MiB more memory at the peak";
    EXPECT_EQ(ours.error, c.error);
    if (ours.error != "Invalid file format.") {
        EXPECT_EQ(!ours.description.empty(), c.described) << ours.description;
    }
    if (*c.error != '\0')
        return;
    const QByteArray theirs = FfmpegPcm16(original);
    const qsizetype lost = qsizetype(c.lostFrames) * 2 * ours.channels;
    EXPECT_EQ(ours.pcm.size(), theirs.size() - lost);
    EXPECT_TRUE(ours.pcm == theirs.left(theirs.size() - lost)) << "the samples differ";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFiles, testing::ValuesIn(damagedFiles),
                         [](const auto& info) { return info.param.name; });
