/*
 * Holds a display level for each channel and band. Tick runs under the analysis lock, drains the
 * pending spectrum entries into these levels, or lets them decay when there are none. The window
 * then turns each level into a bar height through BarHeight.
 */
#include "spectrum/BandLevels.h"

#include "spectrum/SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>

void BandLevels::ResetLevels()
{
    for (auto& channel : levels_)
        std::fill(std::begin(channel), std::end(channel), -40.0f);
}

bool BandLevels::Tick(SpectrumAnalysis& analysis, bool capturing, int power)
{
    const int bands = std::min(power, BandCount);
    std::lock_guard guard(analysis.Lock());
    TSpectrumList& spectra = analysis.Spectra();
    if (spectra.Count() == 0) {
        if (capturing)
            return false;
        bool redraw = false;
        for (auto& channel : levels_)
            for (int b = 0; b < bands; ++b) {
                // Starting from 1000, the level goes 800, 640, 512 over three ticks, until all are
                // at most 0.0001.
                channel[b] = channel[b] * 0.8f;
                redraw = redraw || channel[b] > 0.0001f;
            }
        return redraw;
    }
    while (spectra.Count() > 0) {
        const TSpectrumEntry& entry = spectra.Items(0);
        // Any channel number other than 0 goes to the second row.
        float* const level = levels_[entry.Channel == 0 ? 0 : 1];
        for (int b = 0; b < std::min(bands, entry.BandCount); ++b) {
            const float v = entry.Bands[b];
            // A level of 100 meeting a value of 0 becomes 100 - 15 = 85.
            level[b] = v > level[b] ? v : level[b] + (v - level[b]) * 0.15f;
        }
        spectra.Delete(0);
    }
    return true;
}

std::optional<double> BandLevels::BarHeight(float level)
{
    if (level <= -1.0f)
        return std::nullopt;
    // A level of 32766 gives 40 (top of axis) and about 326.7 gives 0. The reset value -40 gives
    // no bar at all.
    return 20 * std::log10((static_cast<double>(level) + 1) / 32767) + 40;
}
