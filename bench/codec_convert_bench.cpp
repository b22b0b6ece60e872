// Converting a 10-minute 44.1 kHz 16-bit stereo WAV (two sines) through TdeAudioConvertor's
// ConvertStream into a WAV written by the RIFF writer, side by side with the command-line tools
// doing the same job:
//   pcm  22.05 kHz mono 16-bit PCM          beside sox and ffmpeg
//   ima  IMA ADPCM, 44.1 kHz stereo         beside ffmpeg (same 2048-byte blocks)
//   mp3  MPEG Layer-3, 128 kBit/s stereo    beside ffmpeg (LAME with its default settings)
//
//   codec_convert_bench [ROUNDS]             every job and its peers as whole processes, in
//                                            turn, ROUNDS times (default 5); prints medians of
//                                            wall and CPU time, peak memory and the ratios
//   codec_convert_bench source FILE          writes the source WAV
//   codec_convert_bench job JOB SOURCE DEST  one conversion as a whole process (JOB: pcm, ima, mp3)
//
// VESK_BENCH_DIR picks the folder for the files (default: the current folder).

#include "deaudio/TdeAudioConvertor.h"
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "deaudio/TdeSubStream.h"
#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/FileStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int Rate = 44100;
constexpr int Seconds = 600;

TdeWaveFormat Pcm(std::uint16_t channels, std::uint32_t rate)
{
    TdeWaveFormat format;
    format.SetFormatTag(TdeWaveFormat::PCM);
    format.SetChannels(channels);
    format.SetSamplesPerSec(rate);
    format.SetBitsPerSample(16);
    format.SetBlockAlign(static_cast<std::uint16_t>(2 * channels));
    format.SetAvgBytesPerSec(rate * 2 * channels);
    return format;
}

// The codec service's usual format of `tag` for 44.1 kHz 16-bit stereo.
TdeWaveFormat CodecFormat(std::uint16_t tag)
{
    const TdeWaveFormat pcm = Pcm(2, Rate);
    TdeWaveFormat format(pcm);
    format.SetFormatTag(tag);
    if (platform::codecs::SuggestFormat({pcm.WaveFormatEx(), TdeWaveFormat::BufferSize},
                                        {format.WaveFormatEx(), TdeWaveFormat::BufferSize}, true)
        != platform::mmresult::NoError)
        throw std::runtime_error("no format of tag " + std::to_string(tag));
    return format;
}

TdeWaveFormat JobFormat(const std::string& job)
{
    if (job == "pcm")
        return Pcm(1, Rate / 2);
    if (job == "ima")
        return CodecFormat(platform::codecs::tags::ImaAdpcm);
    if (job == "mp3")
        return CodecFormat(platform::codecs::tags::MpegLayer3);
    throw std::runtime_error("unknown job " + job);
}

// 440 Hz on the left, 660 Hz on the right, at half of full scale, written in one-second blocks.
void WriteSource(const QString& path)
{
    platform::FileStream file(path, platform::FileStream::Mode::Create);
    TdeRIFFAudioWriter writer(file);
    writer.SetFormat(Pcm(2, Rate));
    std::vector<std::uint8_t> second(Rate * 4);
    for (int s = 0; s < Seconds; ++s) {
        for (int i = 0; i < Rate; ++i) {
            const double t = double(s * Rate + i) / Rate;
            for (int c = 0; c < 2; ++c) {
                const double f = c == 0 ? 440 : 660;
                const auto v = static_cast<qint16>(
                    std::lround(16384 * std::sin(2 * std::numbers::pi * f * t)));
                qToLittleEndian<qint16>(v, second.data() + 4 * i + 2 * c);
            }
        }
        writer.WriteAudio(second.data(), static_cast<std::int64_t>(second.size()));
    }
}

void RunJob(const std::string& job, const QString& source, const QString& destination)
{
    const TdeWaveFormat target = JobFormat(job);
    platform::FileStream in(source, platform::FileStream::Mode::OpenRead);
    TdeRIFFAudioReader reader(in);
    std::unique_ptr<TdeSubStream> data(reader.CreateCurrentSubStream());
    platform::FileStream out(destination, platform::FileStream::Mode::Create);
    TdeRIFFAudioWriter writer(out);
    writer.SetFormat(target);
    TdeAudioConvertor convertor;
    convertor.SetFormatIn(reader.GetFormat());
    convertor.SetFormatOut(target);
    convertor.SetOnAudioConverted([&](QObject*, const void* block, std::int32_t size, bool&) {
        writer.WriteAudio(block, size);
    });
    convertor.Open();
    convertor.ConvertStream(*data);
}

struct Usage {
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
};

// Runs a command as a process of its own and measures it as the system accounts for it.
Usage Measure(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + command[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " failed");
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss / 1024.0};
}

// This program's own peak in MiB. A child's peak as the system reports it includes the memory it
// shared with this program until it started its command, so smaller peaks say only "at most this".
double OwnPeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Contender {
    std::string name;
    std::vector<std::string> command;
    std::vector<Usage> runs;
};

int Compare(const std::string& self, const QString& dir, int rounds)
{
    const std::string source = (dir + "/codec-bench-source.wav").toStdString();
    if (!QFileInfo::exists(QString::fromStdString(source)))
        WriteSource(QString::fromStdString(source));
    auto out = [&](const char* name) { return (dir + "/" + name).toStdString(); };
    const std::vector<std::string> ffmpeg = {"ffmpeg", "-v", "error", "-y", "-i", source};
    auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
        base.insert(base.end(), more);
        return base;
    };
    struct Job {
        std::string name;
        std::vector<Contender> contenders;  // ours first
    };
    std::vector<Job> jobs = {
        {"pcm: 22.05 kHz mono 16-bit",
         {{"ConvertStream", {self, "job", "pcm", source, out("bench-pcm.wav")}, {}},
          {"sox",
           {"sox", source, "-r", "22050", "-c", "1", "-b", "16", out("bench-pcm-sox.wav")},
           {}},
          {"ffmpeg", with(ffmpeg, {"-ar", "22050", "-ac", "1", out("bench-pcm-ffmpeg.wav")}), {}}}},
        {"ima: IMA ADPCM 44.1 kHz stereo",
         {{"ConvertStream", {self, "job", "ima", source, out("bench-ima.wav")}, {}},
          {"ffmpeg",
           with(ffmpeg,
                {"-c:a", "adpcm_ima_wav", "-block_size", "2048", out("bench-ima-ffmpeg.wav")}),
           {}}}},
        {"mp3: MPEG Layer-3 128 kBit/s stereo",
         {{"ConvertStream", {self, "job", "mp3", source, out("bench-mp3.wav")}, {}},
          {"ffmpeg",
           with(ffmpeg, {"-c:a", "libmp3lame", "-b:a", "128k", out("bench-mp3-ffmpeg.wav")}),
           {}}}},
    };
    for (Job& job : jobs) {
        for (Contender& c : job.contenders)
            Measure(c.command);  // warm-up: caches, the source in memory
        for (int round = 0; round < rounds; ++round)
            for (Contender& c : job.contenders)
                c.runs.push_back(Measure(c.command));
        std::printf("%s (median of %d runs)\n", job.name.c_str(), rounds);
        const Contender& ours = job.contenders.front();
        for (const Contender& c : job.contenders) {
            std::vector<double> wall, cpu, peak, ratio;
            for (std::size_t i = 0; i < c.runs.size(); ++i) {
                wall.push_back(c.runs[i].wall);
                cpu.push_back(c.runs[i].cpu);
                peak.push_back(c.runs[i].peakMiB);
                ratio.push_back(ours.runs[i].wall / c.runs[i].wall);
            }
            const double floor = OwnPeakMiB();
            const double medianPeak = Median(peak);
            std::printf("  %-14s wall %6.3f s  cpu %6.3f s  peak %s%6.1f MiB", c.name.c_str(),
                        Median(wall), Median(cpu), medianPeak <= floor ? "<=" : "  ",
                        std::max(medianPeak, floor));
            if (&c != &ours)
                std::printf("  ConvertStream/%s %.3f", c.name.c_str(), Median(ratio));
            std::printf("\n");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "source") {
            WriteSource(QString::fromStdString(args[1]));
            return 0;
        }
        if (args.size() == 4 && args[0] == "job") {
            RunJob(args[1], QString::fromStdString(args[2]), QString::fromStdString(args[3]));
            return 0;
        }
        if (args.size() <= 1) {
            const QString dir = qEnvironmentVariable("VESK_BENCH_DIR", QDir::currentPath());
            const std::string self = QCoreApplication::applicationFilePath().toStdString();
            return Compare(self, dir, args.empty() ? 5 : std::stoi(args[0]));
        }
        std::fprintf(stderr, "usage: %s [ROUNDS] | source FILE | job pcm|ima|mp3 SOURCE DEST\n",
                     argv[0]);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
