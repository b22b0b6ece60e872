// One 512-frame stereo block through the spectrum analysis (window, two transforms, magnitudes,
// octave band sums, the list entries), side by side with FFTW's single-precision real transforms
// (plans made with FFTW_MEASURE) doing the same job.

#include "bench/MedianRatio.h"
#include "spectrum/SpectrumAnalysis.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <QtEndian>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// One block holds 512 frames of interleaved stereo, which is 1024 int16 samples.
constexpr int Frames = 512;

std::vector<std::int16_t> StereoBlock()
{
    std::vector<std::int16_t> block(2 * Frames);
    for (int i = 0; i < Frames; ++i) {
        // The left channel is a sine with a period of 37.3 samples and the right one has a period
        // of 11.1 samples. Both amplitudes stay inside the int16 range.
        block[2 * i] = static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * i / 37.3));
        block[2 * i + 1] =
            static_cast<std::int16_t>(7000 * std::sin(2 * std::numbers::pi * i / 11.1));
    }
    return block;
}

void BM_AnalyseBlock(benchmark::State& state)
{
    SpectrumAnalysis analysis;
    const std::vector<std::int16_t> block = StereoBlock();
    for (auto _ : state) {
        // The size is given in bytes: 1024 samples × 2 = 2048.
        analysis.AnalyseBlock(block.data(), static_cast<std::int32_t>(block.size() * 2));
        benchmark::DoNotOptimize(analysis.Spectra().Items(1).Bands[8]);
        // The list is cleared every iteration, so it does not grow across iterations and each pass
        // does the same work.
        analysis.Spectra().Clear();
    }
}

// The same work on FFTW: deinterleave and window, two r2c transforms, scaled magnitudes with the
// quartered DC bin, octave band sums, one list entry per channel.
void BM_Fftw(benchmark::State& state)
{
    float* in[2];
    fftwf_complex* out[2];
    fftwf_plan plans[2];
    for (int c = 0; c < 2; ++c) {
        in[c] = fftwf_alloc_real(Frames);
        out[c] = fftwf_alloc_complex(Frames / 2 + 1);
        // FFTW_MEASURE overwrites the arrays while it plans. The input is filled only inside the
        // timed loop, after planning has finished.
        plans[c] = fftwf_plan_dft_r2c_1d(Frames, in[c], out[c], FFTW_MEASURE);
    }
    std::vector<float> window(Frames);
    FillWindowTable(fwGaussian, window.data(), Frames);
    const std::vector<std::int16_t> block = StereoBlock();
    TSpectrumList list;
    // The scale is 1/256, applied to every magnitude.
    const float invHalf = 1.0f / (Frames / 2);
    for (auto _ : state) {
        for (int i = 0; i < Frames; ++i) {
            in[0][i] = block[2 * i] * window[i];
            in[1][i] = block[2 * i + 1] * window[i];
        }
        // Channel 1 is transformed first, so list entry 0 is channel 1 and entry 1 is channel 0.
        for (int c : {1, 0}) {
            fftwf_execute(plans[c]);
            float magnitude[Frames / 2];
            // Only the real part of the DC bin is scaled. The imaginary part of a real input's DC
            // bin is zero.
            out[c][0][0] *= 0.25f;
            // Bins 0 through 255 are used. The Nyquist bin out[256] is computed by FFTW but
            // ignored.
            for (int k = 0; k < Frames / 2; ++k)
                magnitude[k] =
                    std::sqrt(out[c][k][0] * out[c][k][0] + out[c][k][1] * out[c][k][1]) * invHalf;
            TSpectrumEntry& entry = list.Add();
            entry.Channel = c;
            for (int band = 0; band < 9; ++band) {
                // Band 0 is bin 0 alone. Band b covers bins 2^(b-1) through 2^b − 1; for example,
                // band 3 is bins 4–7 and band 8 is bins 128–255.
                const int low = band == 0 ? 0 : 1 << (band - 1);
                const int high = band == 0 ? 0 : (1 << band) - 1;
                float sum = 0;
                for (int bin = low; bin <= high; ++bin)
                    sum += magnitude[bin];
                entry.Bands[band] = sum;
            }
        }
        benchmark::DoNotOptimize(list.Items(1).Bands[8]);
        list.Clear();
    }
    for (int c = 0; c < 2; ++c) {
        fftwf_destroy_plan(plans[c]);
        fftwf_free(in[c]);
        fftwf_free(out[c]);
    }
}

BENCHMARK(BM_AnalyseBlock)->Repetitions(7);
BENCHMARK(BM_Fftw)->Repetitions(7);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("one stereo block", "BM_AnalyseBlock", "BM_Fftw", "FFTW");
    benchmark::Shutdown();
    return 0;
}
