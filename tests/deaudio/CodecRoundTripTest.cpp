// Every driver end to end: a test signal converted to the codec through the conversion engine
// into a WAV file by the RIFF writer, checked by ffprobe and decoded by ffmpeg (an independent
// reader), then read back and decoded through the engine again.

#include "deaudio/TdeAudioConvertor.h"
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "deaudio/TdeSubStream.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/FileStream.h"
#include "platform/system/MemoryStream.h"
#include "tests/deaudio/CodecFormats.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/SignalCompare.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::CodecFormatFor;
using testsupport::PcmFormat;
namespace tags = platform::codecs::tags;

namespace {

constexpr int Seconds = 3;

struct DriverCase {
    const char* name;
    TdeWaveFormat pcm;    // the test signal's format: 16-bit PCM of the coded rate and channels
    TdeWaveFormat coded;  // what the WAV file holds
    const char* probedCodec;
    double minSnrDb;  // of the decoded signal against the original, once aligned
    double minCorrelation;
    int maxDelay;  // the codec's delay, in frames, at most
    int slack;     // frames a decoded file may have beyond the input (padding, delay)
};

QByteArray Convert(const TdeWaveFormat& in, const TdeWaveFormat& out, platform::Stream& source,
                   TdeRIFFAudioWriter* writer = nullptr)
{
    TdeAudioConvertor convertor;
    convertor.SetFormatIn(in);
    convertor.SetFormatOut(out);
    QByteArray output;
    convertor.SetOnAudioConverted([&](QObject*, const void* data, std::int32_t size, bool&) {
        if (writer)
            writer->WriteAudio(data, size);
        else
            output.append(static_cast<const char*>(data), size);
    });
    convertor.Open();
    convertor.ConvertStream(source);
    return output;
}

void ExpectMatch(const DriverCase& c, const QByteArray& original, const QByteArray& decoded,
                 const char* decoder)
{
    SCOPED_TRACE(decoder);
    const auto match =
        testsupport::MatchSignals(testsupport::Samples16(original), testsupport::Samples16(decoded),
                                  c.pcm.Channels(), c.maxDelay);
    EXPECT_GE(match.snrDb, c.minSnrDb);
    EXPECT_GE(match.correlation, c.minCorrelation);
    std::printf("%s %s: lag %d, correlation %.4f, SNR %.1f dB\n", c.name, decoder, match.lag,
                match.correlation, match.snrDb);
}

}  // namespace

class CodecRoundTrip : public testing::TestWithParam<DriverCase> {};

TEST_P(CodecRoundTrip, WritesAWavThatOthersDecodeAndThatDecodesBack)
{
    const DriverCase& c = GetParam();
    testsupport::TestDir dir;
    const QString path = dir.File("coded.wav");
    const int rate = static_cast<int>(c.pcm.SamplesPerSec());
    const int channels = c.pcm.Channels();
    const int frames = rate * Seconds;
    const QByteArray original = testsupport::SweepPcm16(rate, channels, frames);

    {
        platform::MemoryStream source(original);
        platform::FileStream file(path, platform::FileStream::Mode::Create);
        TdeRIFFAudioWriter writer(file);
        writer.SetFormat(c.coded);
        Convert(c.pcm, c.coded, source, &writer);
    }

    const testsupport::ProbedAudio probed = testsupport::ProbeAudio(path);
    EXPECT_EQ(probed.codecName, c.probedCodec);
    EXPECT_EQ(probed.formatTag, c.coded.FormatTag());
    EXPECT_EQ(probed.sampleRate, static_cast<int>(c.coded.SamplesPerSec()));
    EXPECT_EQ(probed.channels, c.coded.Channels());

    // ffmpeg decodes it to the expected length: every input frame, plus padding and delay.
    const QByteArray byFfmpeg =
        testsupport::RunTool("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-"});
    const int codedRate = static_cast<int>(c.coded.SamplesPerSec());
    const int expectedFrames = static_cast<int>(std::int64_t(frames) * codedRate / rate);
    const int decodedFrames = byFfmpeg.size() / (2 * c.coded.Channels());
    EXPECT_GE(decodedFrames, expectedFrames);
    EXPECT_LE(decodedFrames, expectedFrames + c.slack);
    if (codedRate == rate)
        ExpectMatch(c, original, byFfmpeg, "ffmpeg");

    // And the engine decodes it back.
    platform::FileStream file(path, platform::FileStream::Mode::OpenRead);
    TdeRIFFAudioReader reader(file);
    std::unique_ptr<TdeSubStream> data(reader.CreateCurrentSubStream());
    const auto record = [](const TdeWaveFormat& format) {
        return platform::codecs::WaveFormat::Parse(
            {format.WaveFormatEx(), TdeWaveFormat::BufferSize});
    };
    EXPECT_EQ(record(reader.GetFormat()), record(c.coded));
    const QByteArray decoded = Convert(reader.GetFormat(), c.pcm, *data);
    EXPECT_GE(decoded.size() / (2 * channels), frames);
    ExpectMatch(c, original, decoded, "engine");
}

namespace {

DriverCase Case(const char* name, const TdeWaveFormat& coded, const char* probedCodec,
                double minSnrDb, double minCorrelation, int maxDelay, int slack)
{
    return {name,     PcmFormat(1, coded.Channels(), coded.SamplesPerSec(), 16),
            coded,    probedCodec,
            minSnrDb, minCorrelation,
            maxDelay, slack};
}

TdeWaveFormat Coded(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate)
{
    return CodecFormatFor(PcmFormat(1, channels, rate, 16), tag);
}

// 22.05 kHz mono from 44.1 kHz mono: the PCM converter's resampling, there and back.
DriverCase Resampling()
{
    DriverCase c = Case("PcmResampled", PcmFormat(1, 1, 22050, 16), "pcm_s16le", 45, 0.999, 0, 1);
    c.pcm = PcmFormat(1, 1, 44100, 16);
    return c;
}

DriverCase Mp2()
{
    // 192 kBit/s stereo at 44.1 kHz: the usual Layer-2 rate.
    return Case("MpegLayer2", Coded(tags::MpegLayer2, 2, 44100), "mp2", 16, 0.99, 2000, 3 * 1152);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Drivers, CodecRoundTrip,
    testing::Values(Case("Pcm8", PcmFormat(1, 2, 44100, 8), "pcm_u8", 30, 0.999, 0, 0),
                    Case("Pcm24", PcmFormat(1, 2, 48000, 24), "pcm_s24le", 90, 0.999, 0, 0),
                    Case("Float", PcmFormat(3, 1, 96000, 32), "pcm_f32le", 90, 0.999, 0, 0),
                    Resampling(),
                    Case("ALaw", Coded(tags::ALaw, 1, 8000), "pcm_alaw", 33, 0.999, 0, 0),
                    Case("MuLaw", Coded(tags::MuLaw, 2, 22050), "pcm_mulaw", 33, 0.999, 0, 0),
                    Case("ImaAdpcm", Coded(tags::ImaAdpcm, 2, 44100), "adpcm_ima_wav", 20, 0.99, 0,
                         2041),
                    Case("MsAdpcm", Coded(tags::MsAdpcm, 1, 16000), "adpcm_ms", 19, 0.99, 0, 1012),
                    Case("Gsm610", Coded(tags::Gsm610, 1, 8000), "gsm_ms", 14, 0.99, 200, 320),
                    Case("MpegLayer3", Coded(tags::MpegLayer3, 2, 44100), "mp3", 22, 0.999, 2000,
                         1105 + 2 * 1152),
                    Mp2()),
    [](const testing::TestParamInfo<DriverCase>& info) { return info.param.name; });
