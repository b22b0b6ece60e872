#pragma once

#include "platform/dsp/RealFft.h"

#include <QRgb>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The spectra of one channel for the waterfall display: every FrameSize samples (carried over
// from block to block) make one spectrum, Hann-windowed, as levels per frequency bin. A level is
// the bin's magnitude in dB above the 16-bit floor: 0 at -96 dBFS and below, 96 for a
// full-scale sine (amplitude 32768) centred on the bin.
//
// Thread: one caller at a time.
class WaterfallSpectrum {
public:
    static constexpr int FrameSize = 2048;
    // Bins 0 .. FrameSize / 2 - 1, from 0 Hz up to just below half the sample rate.
    static constexpr int BinCount = FrameSize / 2;
    static constexpr float MaximumLevel = 96;

    using Row = std::function<void(std::span<const float> levels)>;

    WaterfallSpectrum();

    // Takes samples (-32768 .. 32767); `row` receives the levels of every frame they complete,
    // valid during the call only.
    void Add(std::span<const float> samples, const Row& row);

    // The middle frequency of a bin at a sample rate, and the bin of a frequency.
    static double BinFrequency(int bin, double sampleRate);
    static int BinOf(double frequency, double sampleRate);

private:
    void Analyse(const Row& row);

    platform::dsp::RealFft fft_{FrameSize};
    std::vector<float> window_;
    std::vector<float> frame_;  // the samples gathered towards the next spectrum
    std::size_t filled_ = 0;
    std::vector<float> windowed_;
    std::vector<float> magnitudes_;
    std::vector<float> levels_;
};

// The waterfall's colour for a level (0 .. MaximumLevel, clamped): from near black through blue,
// cyan, green and yellow to red.
QRgb WaterfallColour(float level);
