// Converting a 10-minute 44.1 kHz 16-bit stereo WAV file into IMA ADPCM:
//   window         the recorder window's "convert" click, off screen and shown: the RIFF writer,
//                  the progress bar, the percentage, the status line and the events processed
//                  after every block
//   ConvertStream  the same source, reader and writer driven by TdeAudioConvertor::ConvertStream
//                  alone, the peer
//   ConvertStream  without writing the destination, to show what the file costs
//   (no file)
// The runs take turns in random order. Prints the medians, the window's ratio to the peer and the
// process's peak memory after each benchmark (peak_MiB: the first benchmark run alone shows its
// own; with --benchmark_enable_random_interleaving=false the window runs last).
// VESK_BENCH_DIR picks the folder for the files (default: the current folder).

#include "bench/MedianRatio.h"
#include "deaudio/TdeAudioConvertor.h"
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "deaudio/TdeSubStream.h"
#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/Application.h"
#include "platform/system/FileStream.h"
#include "recorder/MainForm.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr std::uint32_t Rate = 44100;
constexpr int Minutes = 10;

TdeWaveFormat CdFormat()
{
    TdeWaveFormat format;
    format.SetFormatTag(TdeWaveFormat::PCM);
    format.SetChannels(2);
    format.SetSamplesPerSec(Rate);
    format.SetBitsPerSample(16);
    format.SetBlockAlign(4);
    format.SetAvgBytesPerSec(Rate * 4);
    return format;
}

TdeWaveFormat ImaFormat()
{
    const TdeWaveFormat pcm = CdFormat();
    TdeWaveFormat ima(pcm);
    ima.SetFormatTag(platform::codecs::tags::ImaAdpcm);
    if (platform::codecs::SuggestFormat({pcm.WaveFormatEx(), TdeWaveFormat::BufferSize},
                                        {ima.WaveFormatEx(), TdeWaveFormat::BufferSize}, true)
        != platform::mmresult::NoError)
        throw std::runtime_error("the codec service offers no IMA ADPCM format");
    return ima;
}

QString BenchFile(const char* name)
{
    const QString folder = qEnvironmentVariableIsEmpty("VESK_BENCH_DIR")
                               ? QDir::currentPath()
                               : qEnvironmentVariable("VESK_BENCH_DIR");
    return QDir(folder).absoluteFilePath(name);
}

// 441 Hz left and 882 Hz right: whole periods in a second, so one second repeats seamlessly.
QString Source()
{
    const QString path = BenchFile("convert-window-source.wav");
    if (QFileInfo(path).size() == 44 + std::int64_t(Minutes) * 60 * Rate * 4)
        return path;
    std::vector<std::uint8_t> second(Rate * 4);
    for (std::uint32_t i = 0; i < Rate; ++i)
        for (int channel = 0; channel < 2; ++channel) {
            const double phase = 2 * std::numbers::pi * 441 * (channel + 1) * i / Rate;
            qToLittleEndian<qint16>(static_cast<qint16>(std::lround(12000 * std::sin(phase))),
                                    second.data() + 4 * i + 2 * channel);
        }
    platform::FileStream file(path, platform::FileStream::Mode::Create);
    TdeRIFFAudioWriter writer(file);
    writer.SetFormat(CdFormat());
    for (int s = 0; s < Minutes * 60; ++s)
        writer.WriteAudio(second.data(), std::int64_t(second.size()));
    return path;
}

void PeakCounter(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024;
}

void ConvertAlone(benchmark::State& state, bool writeFile)
{
    const QString source = Source();
    const TdeWaveFormat ima = ImaFormat();
    for (auto _ : state) {
        platform::FileStream in(source, platform::FileStream::Mode::OpenRead);
        TdeRIFFAudioReader reader(in);
        std::unique_ptr<TdeSubStream> data(reader.CreateCurrentSubStream());
        platform::FileStream out(BenchFile("convert-window-alone.wav"),
                                 platform::FileStream::Mode::Create);
        TdeRIFFAudioWriter writer(out);
        writer.SetFormat(ima);
        TdeAudioConvertor convertor;
        convertor.SetFormatIn(reader.GetFormat());
        convertor.SetFormatOut(ima);
        std::int64_t written = 0;
        convertor.SetOnAudioConverted([&](QObject*, const void* block, std::int32_t size, bool&) {
            if (writeFile)
                writer.WriteAudio(block, size);
            written += size;
        });
        convertor.Open();
        convertor.ConvertStream(*data);
        benchmark::DoNotOptimize(written);
    }
    PeakCounter(state);
}

void BM_ConvertStream(benchmark::State& state)
{
    ConvertAlone(state, true);
}

void BM_ConvertStreamNoFile(benchmark::State& state)
{
    ConvertAlone(state, false);
}

void BM_Window(benchmark::State& state)
{
    const QString source = Source();
    TForm1::Services services = TForm1::Services::System();
    services.startProgram = [](const QString&) {};
    services.programFolder = BenchFile("");
    TForm1 window(services);
    ConversionDialogs dialogs;
    dialogs.selectSource = [&source](QWidget*) { return std::optional<QString>(source); };
    dialogs.selectDest = [](QWidget*, const QString&) { return std::optional<QString>(); };
    dialogs.confirm = [](QWidget*, const QString&) { return false; };
    window.SetConversionDialogs(dialogs);
    window.show();
    QCoreApplication::processEvents();
    // Choosing the source stops the monitoring that the window started with.
    window.btnLoad->Click();
    window.edDest->setText(BenchFile("convert-window-ima.wav"));
    window.deAudioConvertor1->SetFormatOut(ImaFormat());
    window.edDestFormat->setText(
        QString::fromStdString(window.deAudioConvertor1->FormatOut().Description()));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        try {
            window.btnStartClick();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    if (window.Label9->text() != "100%")
        state.SkipWithError("the conversion did not reach its end");
    PeakCounter(state);
}

BENCHMARK(BM_ConvertStream)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7);
BENCHMARK(BM_ConvertStreamNoFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7);
BENCHMARK(BM_Window)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    // Without a sound server the window's monitoring cannot start; that is no matter here.
    platform::Application::SetErrorReport([](const QString& message) {
        std::fprintf(stderr, "reported: %s\n", qPrintable(message));
    });
    // The runs of the three take turns, so that a change of load on the machine falls on all.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("10-minute CD WAV to IMA ADPCM", "BM_Window", "BM_ConvertStream",
                        "ConvertStream");
    reporter.PrintRatio("10-minute CD WAV to IMA ADPCM", "BM_Window", "BM_ConvertStreamNoFile",
                        "ConvertStream without file");
    benchmark::Shutdown();
    return 0;
}
