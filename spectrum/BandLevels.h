#pragma once

#include <optional>

class SpectrumAnalysis;

// The consumer half of the spectrum display: a held level per band and channel, in the unit of
// the band sums. Every tick folds the pending spectra in posting order (a rising band jumps to
// the new value, a falling one keeps 85 % of its distance to it per entry); once capture has
// stopped the levels fall by 20 % per tick.
class BandLevels {
public:
    static constexpr int BandCount = 9;

    BandLevels() { ResetLevels(); }
    // Every level -40.
    void ResetLevels();

    // One tick of the display timer over the first `power` bands. Returns whether the bars must be
    // redrawn: after folding new entries, or while stopped levels are still above 0.0001; with
    // capture running and nothing new, nothing changes and nothing is drawn.
    bool Tick(SpectrumAnalysis& analysis, bool capturing, int power);

    float Level(int channel, int band) const { return levels_[channel][band]; }
    void SetLevel(int channel, int band, float level) { levels_[channel][band] = level; }

    // The bar of a level on the 0-40 axis: 20 log10((level + 1) / 32767) + 40; no bar for a level
    // of -1 or below, which has no logarithm (the second channel of a mono capture).
    static std::optional<double> BarHeight(float level);

private:
    float levels_[2][BandCount];
};
