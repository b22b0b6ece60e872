// The level path of the recorder, per received buffer and per repaint:
//   control source  one buffer of 1/6 s, 16-bit stereo, at 48 kHz (converted as it is) and at
//                   44.1 kHz (resampled), through TdeAudioControlSource with its engine rebuilt
//                   for every buffer, its split, peaks and event; beside libswresample with one
//                   context kept open for all buffers, followed by the same split and peaks.
//                   Budget: 1 % of the buffer's duration.
//   paint           the oscilloscope (688 x 411, left channel, 2048 points) painted into an
//                   image by the widget machinery; beside a QPainter on the same image filling
//                   the background and drawing the same 2048-point polyline, computed beforehand.
//                   Budget: 2 ms.
// Prints the medians, their ratios to the peers and to the budgets, and the peak memory.

#include "bench/MedianRatio.h"
#include "deaudio/TdeAudioControlSource.h"
#include "deaudio/TdeOscilloscope.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double BufferSeconds = 1.0 / 6;

TdeWaveFormat Pcm16Stereo(std::uint32_t rate)
{
    TdeWaveFormat format;
    format.SetFormatTag(TdeWaveFormat::PCM);
    format.SetChannels(2);
    format.SetSamplesPerSec(rate);
    format.SetBitsPerSample(16);
    format.SetBlockAlign(4);
    format.SetAvgBytesPerSec(rate * 4);
    return format;
}

int FramesOf(int rate)
{
    return static_cast<int>(std::lround(rate * BufferSeconds));
}

// 1/6 s of a 997 Hz tone left and a 3 kHz tone right, interleaved.
std::vector<std::int16_t> StereoBuffer(int rate)
{
    const int frames = FramesOf(rate);
    std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        samples[2 * i] =
            static_cast<std::int16_t>(20000 * std::sin(2 * std::numbers::pi * 997 * t));
        samples[2 * i + 1] =
            static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 3000 * t));
    }
    return samples;
}

// Emits buffers in its format, as the wave input does.
class Source : public QObject, public IdeAudioInterfaces {
public:
    explicit Source(std::uint32_t rate) : format(Pcm16Stereo(rate)) {}
    IdeAudioSubject* QueryAudioSubject() override { return &subject; }
    void Emit(const std::vector<std::int16_t>& samples)
    {
        subject.NotifyObservers(&subject, samples.data(),
                                static_cast<std::int32_t>(samples.size() * 2));
    }
    TdeWaveFormat format;
    TdeAudioSubject subject{this, &format};
};

void BM_ControlSource(benchmark::State& state, std::uint32_t rate)
{
    Source source(rate);
    TdeAudioControlSource levels;
    levels.SetAudioSource(&source);
    const std::vector<std::int16_t> buffer = StereoBuffer(static_cast<int>(rate));
    for (auto _ : state) {
        source.Emit(buffer);
        benchmark::DoNotOptimize(levels.LeftPeak());
    }
    state.counters["frames out"] = levels.FrameCount();
}

// The peer: libswresample to 48 kHz with the same settings as the codec service (SoX resampler,
// float inside), its context made once, then a plain split with the peaks.
void BM_Swresample(benchmark::State& state, int rate)
{
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, 48000, &stereo, AV_SAMPLE_FMT_S16,
                            rate, 0, nullptr)
            < 0
        || av_opt_set_int(swr, "resampler", SWR_ENGINE_SOXR, 0) < 0
        || av_opt_set_sample_fmt(swr, "internal_sample_fmt", AV_SAMPLE_FMT_FLTP, 0) < 0
        || swr_init(swr) < 0)
        throw std::runtime_error("libswresample refused the formats");
    const std::vector<std::int16_t> buffer = StereoBuffer(rate);
    const int frames = FramesOf(rate);
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(swr_get_out_samples(swr, frames)));
    std::vector<std::int16_t> left(out.size() / 2);
    std::vector<std::int16_t> right(out.size() / 2);
    int produced = 0;
    for (auto _ : state) {
        auto* output = reinterpret_cast<std::uint8_t*>(out.data());
        const auto* input = reinterpret_cast<const std::uint8_t*>(buffer.data());
        produced = swr_convert(swr, &output, static_cast<int>(out.size() / 2), &input, frames);
        int leftPeak = 0;
        int rightPeak = 0;
        for (int i = 0; i < produced; ++i) {
            left[i] = out[2 * i];
            right[i] = out[2 * i + 1];
            leftPeak = std::max(leftPeak, std::abs(int(left[i])));
            rightPeak = std::max(rightPeak, std::abs(int(right[i])));
        }
        benchmark::DoNotOptimize(leftPeak);
        benchmark::DoNotOptimize(rightPeak);
    }
    state.counters["frames out"] = produced;
    swr_free(&swr);
}

constexpr QSize ScopeSize(688, 411);
constexpr int ScopePoints = 2048;

void BM_OscilloscopePaint(benchmark::State& state)
{
    Source source(48000);
    TdeAudioControlSource levels;
    levels.SetAudioSource(&source);
    TdeOscilloscope scope;
    scope.resize(ScopeSize);
    scope.SetLayout(olLeftChannel);
    scope.SetNumberOfPoints(ScopePoints);
    scope.SetAudioControlSource(&levels);
    source.Emit(StereoBuffer(48000));
    QImage image(ScopeSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        scope.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The peer: the same picture with a bare QPainter and precomputed points.
void BM_PainterPolyline(benchmark::State& state)
{
    const std::vector<std::int16_t> buffer = StereoBuffer(48000);
    const int frames = FramesOf(48000);
    const int half = ScopeSize.height() / 2;
    QPolygon points(ScopePoints);
    for (int k = 0; k < ScopePoints; ++k) {
        const std::int16_t sample = buffer[2 * static_cast<std::size_t>(k * frames / ScopePoints)];
        points[k] = QPoint(k * ScopeSize.width() / (ScopePoints - 1),
                           half + static_cast<int>(std::lrint(sample * half / 32768.0)));
    }
    QImage image(ScopeSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(Qt::white));
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.drawPolyline(points);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK_CAPTURE(BM_ControlSource, 48k, 48000)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Swresample, 48k, 48000)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_ControlSource, 44k1, 44100)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Swresample, 44k1, 44100)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_OscilloscopePaint)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_PainterPolyline)->Unit(benchmark::kMicrosecond)->Repetitions(7);

// Also keeps each median's wall time in seconds, to set it against a budget.
class BudgetReporter : public MedianReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                seconds_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        MedianReporter::ReportRuns(runs);
    }

    // "<what>: <median> ms = <share> % of its budget of <budget> ms".
    void PrintBudget(const char* what, const char* name, double budgetSeconds) const
    {
        const auto median = seconds_.find(name);
        if (median == seconds_.end())
            return;
        std::printf("%s: %.3f ms = %.1f %% of its budget of %.3f ms\n", what, median->second * 1e3,
                    100 * median->second / budgetSeconds, budgetSeconds * 1e3);
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("control source, 48 kHz buffer", "BM_ControlSource/48k",
                        "BM_Swresample/48k", "libswresample");
    reporter.PrintRatio("control source, 44.1 kHz buffer", "BM_ControlSource/44k1",
                        "BM_Swresample/44k1", "libswresample");
    reporter.PrintRatio("oscilloscope paint", "BM_OscilloscopePaint", "BM_PainterPolyline",
                        "QPainter");
    // Budgets: 1 % of the buffer's 1/6 s for the control source, 2 ms for a paint.
    reporter.PrintBudget("control source, 48 kHz buffer", "BM_ControlSource/48k",
                         BufferSeconds / 100);
    reporter.PrintBudget("control source, 44.1 kHz buffer", "BM_ControlSource/44k1",
                         BufferSeconds / 100);
    reporter.PrintBudget("oscilloscope paint", "BM_OscilloscopePaint", 0.002);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
    benchmark::Shutdown();
    return 0;
}
