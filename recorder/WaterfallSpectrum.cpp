#include "recorder/WaterfallSpectrum.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The magnitude of a full-scale sine centred on a bin: the window's mean (1/2 for Hann) times
// half the frame times the amplitude.
constexpr double FullScale = 0.5 * (WaterfallSpectrum::FrameSize / 2.0) * 32768.0;

}  // namespace

WaterfallSpectrum::WaterfallSpectrum()
    : window_(FrameSize),
      frame_(FrameSize),
      windowed_(FrameSize),
      magnitudes_(std::size_t(fft_.BinCount())),
      levels_(BinCount)
{
    for (int i = 0; i < FrameSize; ++i)
        window_[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / FrameSize));
}

void WaterfallSpectrum::Add(std::span<const float> samples, const Row& row)
{
    while (!samples.empty()) {
        const std::size_t taken = std::min(samples.size(), frame_.size() - filled_);
        std::copy_n(samples.begin(), taken, frame_.begin() + std::ptrdiff_t(filled_));
        filled_ += taken;
        samples = samples.subspan(taken);
        if (filled_ == frame_.size()) {
            Analyse(row);
            filled_ = 0;
        }
    }
}

void WaterfallSpectrum::Analyse(const Row& row)
{
    for (std::size_t i = 0; i < frame_.size(); ++i)
        windowed_[i] = frame_[i] * window_[i];
    fft_.Magnitudes(windowed_, magnitudes_);
    constexpr float Floor = 1e-12f;  // keeps the logarithm finite for silence
    for (std::size_t bin = 0; bin < levels_.size(); ++bin) {
        const float dbfs = 20 * std::log10(std::max(magnitudes_[bin] / float(FullScale), Floor));
        levels_[bin] = std::clamp(dbfs + MaximumLevel, 0.0f, MaximumLevel);
    }
    row(levels_);
}

double WaterfallSpectrum::BinFrequency(int bin, double sampleRate)
{
    return bin * sampleRate / FrameSize;
}

int WaterfallSpectrum::BinOf(double frequency, double sampleRate)
{
    return int(std::lround(frequency * FrameSize / sampleRate));
}

QRgb WaterfallColour(float level)
{
    // Hue from blue (240) down to red (0) as the level rises; the faintest levels fade to black.
    const float x = std::clamp(level / WaterfallSpectrum::MaximumLevel, 0.0f, 1.0f);
    const int hue = int(std::lround(240 * (1 - x)));
    const int value = int(std::lround(255 * std::min(1.0f, x * 4)));
    return QColor::fromHsv(hue, 255, value).rgb();
}
