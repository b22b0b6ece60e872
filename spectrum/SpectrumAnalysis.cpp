/*
 * Each captured PCM block becomes one band entry per channel. Samples are decoded as little-endian
 * signed 16-bit, copied into the analysers' real inputs and transformed. The results are summed
 * into octave bands and appended under the lock to the list the display drains.
 */
#include "spectrum/SpectrumAnalysis.h"

#include <QtEndian>

#include <algorithm>

SpectrumAnalysis::SpectrumAnalysis()
{
    for (TdspFFT* analyser : {&fftSpectrum1_, &fftSpectrum2_}) {
        analyser->SetBufferSize(512);
        analyser->SetWindow(fwGaussian);
    }
    fftSpectrum1_.SetTag(0);
    fftSpectrum2_.SetTag(1);
}

void SpectrumAnalysis::SetFFTSize(std::int32_t sampleRate)
{
    // At 44100 Hz this gives Power 9: 512 points and 256 usable bins.
    const int power = sampleRate == 11025 ? 7 : sampleRate == 22050 ? 8 : 9;
    fftSpectrum1_.SetPower(power);
    fftSpectrum2_.SetPower(fftSpectrum1_.Power());
}

void SpectrumAnalysis::AnalyseBlock(const void* buffer, std::int32_t byteCount)
{
    // Clearing first zero-pads a block shorter than the buffer and keeps ImagIn zero, as the
    // transform expects for real input.
    fftSpectrum1_.ClearBuffers();
    fftSpectrum2_.ClearBuffers();
    const auto* samples = static_cast<const std::uint8_t*>(buffer);
    const auto sample = [samples](std::int32_t index) {
        // Decoding goes byte-wise through qFromLittleEndian, so neither the buffer's alignment nor
        // the host byte order matters.
        return static_cast<float>(qFromLittleEndian<qint16>(samples + 2 * index));
    };
    if (channels_ == 1) {
        // Each mono frame is 2 bytes, and a block longer than the buffer is cut to BufferSize
        // frames.
        const std::int32_t frames = std::min(byteCount / 2, fftSpectrum1_.BufferSize());
        float* const in = fftSpectrum1_.RealIn();
        for (std::int32_t i = 0; i < frames; ++i)
            in[i] = sample(i);
        PostSpectrum(fftSpectrum1_);
        return;
    }
    const std::int32_t frames = std::min(byteCount / 4, fftSpectrum1_.BufferSize());
    float* const left = fftSpectrum1_.RealIn();
    float* const right = fftSpectrum2_.RealIn();
    for (std::int32_t i = 0; i < frames; ++i) {
        left[i] = sample(2 * i);
        right[i] = sample(2 * i + 1);
    }
    PostSpectrum(fftSpectrum2_);
    PostSpectrum(fftSpectrum1_);
}

void SpectrumAnalysis::PostSpectrum(TdspFFT& analyser)
{
    analyser.Process();
    analyser.CalcMagnitudes();
    const float* const magnitudes = analyser.RealOut();
    const std::int32_t half = analyser.HalfSize();

    // The lock is held from Add until the last band is written, so a consumer never sees a
    // half-filled entry.
    std::lock_guard guard(lock_);
    TSpectrumEntry& entry = spectra_.Add();
    entry.Channel = analyser.Tag();
    // An entry holds ten bands: enough for transforms up to 2048 points.
    for (int band = 0; band < TSpectrumEntry::MaxBands; ++band) {
        // Band b sums bins 2^(b-1) through 2^b - 1; for example, band 3 covers bins 4 to 7.
        const std::int32_t low = band == 0 ? 0 : 1 << (band - 1);
        // With half = 256, bands 0 to 8 are written and band 9 would start at bin 256, so the loop
        // stops with BandCount 9 and band 9 keeps its zero.
        if (low >= half)
            break;
        const std::int32_t high = band == 0 ? 0 : (1 << band) - 1;
        float sum = 0.0f;
        for (std::int32_t bin = low; bin <= high; ++bin)
            sum += magnitudes[bin];
        entry.Bands[band] = sum;
        entry.BandCount = band + 1;
    }
}
