#pragma once

#include "spectrum/SpecList.h"
#include "spectrum/dspFFT.h"

#include <cstdint>
#include <mutex>

// The producer half of the spectrum display: every captured block of signed 16-bit PCM (mono, or
// stereo interleaved left, right) goes through one analyser per channel, is reduced to octave
// bands (bin 0; bin 1; bins 2-3; 4-7; ... up to N/2 - 1: Power bands) and appended to the
// spectrum list, which the display timer drains.
// Thread: AnalyseBlock runs on the user-interface thread; the lock guards every append so that
// the consumer may also run elsewhere. The transform itself runs outside the lock.
class SpectrumAnalysis {
public:
    // Both analysers 512 points with the Gaussian window; channel 1 has Tag 0, channel 2 Tag 1.
    SpectrumAnalysis();

    TdspFFT& FFTSpectrum1() { return fftSpectrum1_; }
    TdspFFT& FFTSpectrum2() { return fftSpectrum2_; }

    int Channels() const { return channels_; }
    void SetChannels(int channels) { channels_ = channels; }

    // Power 7 at 11025 Hz, 8 at 22050 Hz, 9 at every other rate, for both analysers.
    void SetFFTSize(std::int32_t sampleRate);

    // Analyses the first BufferSize frames of the block (zero-padded when it is shorter): a mono
    // block posts one entry (channel 1), a stereo block two (channel 2 first).
    void AnalyseBlock(const void* buffer, std::int32_t byteCount);
    // Transforms one analyser and appends its band sums, accumulated in single precision in
    // ascending bin order.
    void PostSpectrum(TdspFFT& analyser);

    std::mutex& Lock() { return lock_; }
    // Guarded by Lock().
    TSpectrumList& Spectra() { return spectra_; }

private:
    TdspFFT fftSpectrum1_;
    TdspFFT fftSpectrum2_;
    int channels_ = 2;
    std::mutex lock_;
    TSpectrumList spectra_;
};
