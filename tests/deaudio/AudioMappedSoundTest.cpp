// The default device with a codec format on the test server (see tests/support/Loopback.h):
// TdeAudioIn records IMA ADPCM, GSM 6.10 or MP3 that ffmpeg decodes; TdeAudioOut plays what ffmpeg
// encoded, recorded back as PCM from the monitor.

#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "deaudio/deExceptions.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/FileStream.h"
#include "tests/deaudio/CodecFormats.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/Loopback.h"
#include "tests/support/RiffBytes.h"
#include "tests/support/SignalCompare.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

namespace tags = platform::codecs::tags;
using namespace std::chrono_literals;
using Capture = testsupport::LoopbackCapture;
using Player = testsupport::LoopbackPlayer;

constexpr double ToneHz = 997;
constexpr double ToneSeconds = 2;
constexpr double ToneDb = -6.02;  // peak, a sine of amplitude 16384

// Played signals start with half a second of silence: a stream that starts makes the server
// re-render what its monitor may already have sent, which can cost the first part of the sound.
QByteArray LeadIn(int rate, int channels)
{
    return QByteArray(qsizetype(rate / 2) * channels * 2, 0);
}

// A tone of ToneSeconds at ToneDb on every channel after the lead-in, interleaved 16-bit PCM.
QByteArray TonePcm16(int rate, int channels)
{
    const int frames = int(rate * ToneSeconds);
    QByteArray pcm = LeadIn(rate, channels);
    pcm.resize(pcm.size() + qsizetype(frames) * channels * 2);
    auto* out = reinterpret_cast<std::int16_t*>(pcm.data()) + (rate / 2) * channels;
    for (int i = 0; i < frames; ++i) {
        const auto sample = static_cast<std::int16_t>(
            std::lround(16384 * std::sin(2 * std::numbers::pi * ToneHz * i / rate)));
        for (int c = 0; c < channels; ++c)
            *out++ = sample;
    }
    return pcm;
}

// What a recording holds of the tone, on its first channel: the stretch louder than -15 dBFS in
// 10 ms windows (GSM may ring on some 20 dB down for a while after a tone stops), the frequency
// from its zero crossings (with hysteresis, for lossy codecs) and its RMS level as the peak of a
// sine.
struct ToneFound {
    double seconds = 0;
    double frequency = 0;
    double peakDb = -200;
};
ToneFound FindTone(const std::vector<std::int16_t>& samples, int channels, int rate)
{
    const int frames = int(samples.size()) / channels;
    const int window = rate / 100;
    const auto at = [&](int frame) { return double(samples[std::size_t(frame) * channels]); };
    int first = -1, last = -1;
    for (int w = 0; w + window <= frames; w += window) {
        double energy = 0;
        for (int i = w; i < w + window; ++i)
            energy += at(i) * at(i);
        if (std::sqrt(energy / window) * std::numbers::sqrt2 > 32768 * std::pow(10, -15 / 20.0)) {
            if (first < 0)
                first = w;
            last = w + window;
        }
    }
    ToneFound tone;
    if (first < 0)
        return tone;
    tone.seconds = double(last - first) / rate;
    // Leave out the edges, where the tone starts and stops inside a window.
    first += window;
    last -= window;
    double energy = 0;
    int rises = 0, firstRise = -1, lastRise = -1;
    bool high = at(first) > 0;
    for (int i = first; i < last; ++i) {
        energy += at(i) * at(i);
        if (!high && at(i) > 4000) {
            high = true;
            ++rises;
            lastRise = i;
            if (firstRise < 0)
                firstRise = i;
        } else if (high && at(i) < -4000) {
            high = false;
        }
    }
    tone.frequency = rises > 1 ? (rises - 1) * double(rate) / (lastRise - firstRise) : 0;
    tone.peakDb = 20 * std::log10(std::sqrt(energy / (last - first)) * std::numbers::sqrt2 / 32768);
    return tone;
}

QByteArray DecodeWithFfmpeg(const QString& path)
{
    return testsupport::RunTool("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-"});
}

void WriteWave(const QString& path, const TdeWaveFormat& format, const QByteArray& data)
{
    platform::FileStream file(path, platform::FileStream::Mode::Create);
    TdeRIFFAudioWriter writer(file);
    writer.SetFormat(format);
    writer.WriteAudio(data.constData(), data.size());
}

// Where `expected` (48 kHz stereo) begins in a capture, matched sample for sample.
std::optional<int> FindExactly(const Capture& capture, const std::vector<std::int16_t>& expected)
{
    int skip = 0;  // from the first frame that is not silent
    while (skip * 2 + 1 < int(expected.size()) && expected[skip * 2] == 0
           && expected[skip * 2 + 1] == 0)
        ++skip;
    constexpr int Probe = 256;
    for (int at = 0; at + Probe <= capture.Frames(); ++at) {
        int i = 0;
        while (i < Probe && capture.Left(at + i) == expected[std::size_t(skip + i) * 2]
               && capture.Right(at + i) == expected[std::size_t(skip + i) * 2 + 1])
            ++i;
        if (i == Probe)
            return at - skip;
    }
    return std::nullopt;
}

struct RecordedCodec {
    const char* name;
    std::uint16_t tag;
    std::uint16_t channels;
    std::uint32_t rate;
    const char* ffprobeName;
};

void PrintTo(const RecordedCodec& codec, std::ostream* out)
{
    *out << codec.name;
}

class AudioMappedSound : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::SoundServerReachable()); }
    void TearDown() override { EXPECT_TRUE(testsupport::TakeEventErrors().empty()); }

    // Plays `data` on the default output as the recorder does (see Player), in blocks of
    // `blockSize`, while `capture` records the default input. The blocks are short enough for
    // more than the player's reserve of 17 of them.
    static void PlayWhileRecording(Capture& capture, const QByteArray& data,
                                   const TdeWaveFormat& format, qsizetype blockSize)
    {
        capture.input.Open();
        ASSERT_TRUE(testsupport::RunEventsUntil([&] { return capture.buffers >= 2; }, 5s))
            << "the default input delivers";
        Player player(data, format, blockSize);
        player.Start();
        ASSERT_TRUE(testsupport::RunEventsUntil([&] { return player.finished; }, 10s));
        // The end of the sound is in the capture once another second has come in.
        const qsizetype heard = capture.bytes.size();
        const TdeWaveFormat& recorded = capture.input.Format();
        ASSERT_TRUE(testsupport::RunEventsUntil(
            [&] { return capture.bytes.size() >= heard + recorded.AvgBytesPerSec(); }, 5s));
        EXPECT_EQ(capture.input.Overruns(), 0u);
        capture.input.Close();
    }

    // What ffmpeg's `encoder` makes of 16-bit PCM: the coded file, its format and audio bytes.
    struct Encoded {
        QString path;
        TdeWaveFormat format;
        QByteArray data;
    };
    Encoded EncodeWithFfmpeg(const QByteArray& pcm, std::uint16_t channels, std::uint32_t rate,
                             const QString& encoder)
    {
        const QString source = dir.File("source.wav");
        testsupport::WriteFile(
            source, testsupport::RiffFile(
                        testsupport::Chunk("fmt ", testsupport::PcmFmtBody(channels, rate, 16))
                        + testsupport::Chunk("data", pcm)));
        Encoded encoded{dir.File("coded.wav"), {}, {}};
        testsupport::RunTool(
            "ffmpeg", {"-v", "error", "-i", source, "-c:a", encoder, "-bitexact", encoded.path});
        platform::FileStream file(encoded.path, platform::FileStream::Mode::OpenRead);
        TdeRIFFAudioReader reader(file);
        encoded.format.Assign(reader.GetFormat());
        encoded.data.resize(reader.DataSize());
        EXPECT_EQ(reader.ReadData(encoded.data.data(), encoded.data.size()), encoded.data.size());
        return encoded;
    }

    testsupport::TestDir dir;
};

class AudioMappedRecording : public AudioMappedSound,
                             public testing::WithParamInterface<RecordedCodec> {};

}  // namespace

// Buffers of a quarter of a second and 3 bytes: no whole number of codec blocks.
TEST_P(AudioMappedRecording, RecordsTheToneInTheCodecFormat)
{
    const RecordedCodec& codec = GetParam();
    const TdeWaveFormat format = testsupport::CodecFormatFor(
        testsupport::PcmFormat(1, codec.channels, codec.rate, 16), codec.tag);
    Capture capture(format, format.AvgBytesPerSec() / 4 + 3);
    ASSERT_EQ(capture.input.DeviceID(), 255);
    PlayWhileRecording(capture, TonePcm16(testsupport::LoopbackRate, 2), testsupport::Stereo48k(),
                       testsupport::SixthOfASecond / 2);
    ASSERT_FALSE(HasFatalFailure());

    const QString path = dir.File("recorded.wav");
    WriteWave(path, format, capture.bytes);
    const testsupport::ProbedAudio probed = testsupport::ProbeAudio(path);
    EXPECT_EQ(probed.codecName, codec.ffprobeName);
    EXPECT_EQ(probed.sampleRate, int(codec.rate));
    EXPECT_EQ(probed.channels, codec.channels);
    const ToneFound tone =
        FindTone(testsupport::Samples16(DecodeWithFfmpeg(path)), codec.channels, int(codec.rate));
    EXPECT_NEAR(tone.seconds, ToneSeconds, 0.03) << "the whole tone, nothing lost or added";
    EXPECT_NEAR(tone.frequency, ToneHz, 2);
    EXPECT_NEAR(tone.peakDb, ToneDb, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, AudioMappedRecording,
    testing::Values(RecordedCodec{"ImaAdpcm", tags::ImaAdpcm, 1, 22050, "adpcm_ima_wav"},
                    RecordedCodec{"Gsm610", tags::Gsm610, 1, 8000, "gsm_ms"},
                    RecordedCodec{"MpegLayer3", tags::MpegLayer3, 2, 44100, "mp3"}),
    [](const testing::TestParamInfo<RecordedCodec>& info) { return std::string(info.param.name); });

// ffmpeg encodes a signal; the output plays its coded bytes in blocks of 3001 bytes, which split
// the codec's blocks; the monitor records what was heard.
TEST_F(AudioMappedSound, PlaysImaAdpcmEncodedByFfmpegSampleForSample)
{
    const Encoded ima = EncodeWithFfmpeg(
        LeadIn(testsupport::LoopbackRate, 2)
            + testsupport::SweepPcm16(testsupport::LoopbackRate, 2, 2 * testsupport::LoopbackRate),
        2, testsupport::LoopbackRate, "adpcm_ima_wav");
    ASSERT_EQ(ima.format.FormatTag(), tags::ImaAdpcm);
    const std::vector<std::int16_t> expected = testsupport::Samples16(DecodeWithFfmpeg(ima.path));
    Capture capture;
    PlayWhileRecording(capture, ima.data, ima.format, 3001);
    ASSERT_FALSE(HasFatalFailure());

    const std::optional<int> start = FindExactly(capture, expected);
    ASSERT_TRUE(start) << "the decoded signal's start is in the capture";
    const int frames = int(expected.size() / 2);
    ASSERT_GE(capture.Frames(), *start + frames) << "the capture holds the whole signal";
    int wrong = 0;
    for (int i = 0; i < frames; ++i)
        wrong += capture.Left(*start + i) != expected[std::size_t(i) * 2]
                 || capture.Right(*start + i) != expected[std::size_t(i) * 2 + 1];
    EXPECT_EQ(wrong, 0) << "of " << frames << " frames";
}

TEST_F(AudioMappedSound, PlaysALawAtItsOwnRate)
{
    const Encoded alaw = EncodeWithFfmpeg(TonePcm16(8000, 1), 1, 8000, "pcm_alaw");
    ASSERT_EQ(alaw.format.FormatTag(), tags::ALaw);
    Capture capture;
    PlayWhileRecording(capture, alaw.data, alaw.format, 501);
    ASSERT_FALSE(HasFatalFailure());

    const ToneFound tone =
        FindTone(testsupport::Samples16(capture.bytes), 2, testsupport::LoopbackRate);
    EXPECT_NEAR(tone.seconds, ToneSeconds, 0.03);
    EXPECT_NEAR(tone.frequency, ToneHz, 2);
    EXPECT_NEAR(tone.peakDb, ToneDb, 0.5);
}

TEST_F(AudioMappedSound, AFormatThatCannotBeConvertedFailsTheOpen)
{
    TdeWaveFormat unknown = testsupport::PcmFormat(1, 1, 8000, 16);
    unknown.SetFormatTag(0x1234);
    const TdeWaveFormat ima =
        testsupport::CodecFormatFor(testsupport::PcmFormat(1, 1, 22050, 16), tags::ImaAdpcm);
    const std::string badFormat = "\r\nThe selected audio format is not supported on this machine.";
    // Only the default device converts: device 0 takes its formats as they are.
    for (const auto& [format, device] : {std::pair{unknown, 255}, std::pair{ima, 0}}) {
        SCOPED_TRACE(testing::Message() << "tag " << format.FormatTag() << ", device " << device);
        Capture capture(format);
        capture.input.SetDeviceID(std::uint8_t(device));
        EXPECT_EQ(testsupport::ErrorOf([&] { capture.input.Open(); }),
                  "Error opening audio device for input." + badFormat);
        EXPECT_FALSE(capture.input.Active());
        Player player({}, format);
        player.output.SetDeviceID(std::uint8_t(device));
        EXPECT_EQ(testsupport::ErrorOf([&] { player.output.Open(); }),
                  "Error opening audio device for output." + badFormat);
        EXPECT_FALSE(player.output.Active());
    }
}
