/*
 * Checks BandLevels. On each Tick it drains the entries that a SpectrumAnalysis has posted and
 * folds them into one level per channel and band. It also maps a level to a bar height on a
 * decibel axis. Post adds an entry with every band set to one value. A level of -40 marks a
 * channel that was never heard. Tick's result tells whether there is anything to draw.
 */
#include "spectrum/BandLevels.h"
#include "spectrum/SpectrumAnalysis.h"

#include <gtest/gtest.h>

namespace {

void Post(SpectrumAnalysis& analysis, int channel, float value, int bands = 9)
{
    TSpectrumEntry& entry = analysis.Spectra().Add();
    entry.Channel = channel;
    entry.BandCount = bands;
    std::fill(entry.Bands, entry.Bands + bands, value);
}

}  // namespace

TEST(BandLevels, RiseIsInstantAndFallKeepsEightyFivePercentOfTheDistance)
{
    SpectrumAnalysis analysis;
    BandLevels levels;
    EXPECT_EQ(levels.Level(1, 8), -40.0f);
    Post(analysis, 0, 100);
    Post(analysis, 0, 5000);
    // Both entries are folded in order within one tick: 100 rises from -40, and then 5000 replaces
    // it at once.
    EXPECT_TRUE(levels.Tick(analysis, true, 9));
    EXPECT_EQ(levels.Level(0, 3), 5000.0f);
    EXPECT_EQ(levels.Level(1, 3), -40.0f) << "no entry for channel 2";
    EXPECT_EQ(analysis.Spectra().Count(), 0) << "drained";

    Post(analysis, 0, 100);
    EXPECT_TRUE(levels.Tick(analysis, true, 9));
    // A fall keeps 85% of the distance above the new value: 100 + 0.85 * (5000 - 100) = 100 + 4165
    // = 4265.
    EXPECT_FLOAT_EQ(levels.Level(0, 0), 4265.0f);
}

TEST(BandLevels, NothingNewWhileCapturingDrawsNothing)
{
    SpectrumAnalysis analysis;
    BandLevels levels;
    levels.SetLevel(0, 0, 1000);
    EXPECT_FALSE(levels.Tick(analysis, true, 9));
    EXPECT_EQ(levels.Level(0, 0), 1000.0f);
}

TEST(BandLevels, StoppedLevelsDecayUntilTheyAreNegligible)
{
    SpectrumAnalysis analysis;
    BandLevels levels;
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < 9; ++b)
            levels.SetLevel(c, b, 1000);
    EXPECT_TRUE(levels.Tick(analysis, false, 9));
    // When not capturing, each tick multiplies every level by 0.8, so 1000 becomes 800.
    EXPECT_FLOAT_EQ(levels.Level(1, 8), 800.0f);
    int ticks = 1;
    while (levels.Tick(analysis, false, 9))
        ++ticks;
    EXPECT_LE(levels.Level(0, 0), 0.0001f);
    EXPECT_EQ(ticks, 1 + 71) << "0.8^72 * 1000 is the first value at or below 0.0001";
}

TEST(BandLevels, OnlyTheCurrentBandsAreFolded)
{
    SpectrumAnalysis analysis;
    BandLevels levels;
    Post(analysis, 1, 700, 7);  // posted by a 128-point transform before a restart at 512
    EXPECT_TRUE(levels.Tick(analysis, true, 9));
    EXPECT_EQ(levels.Level(1, 6), 700.0f);
    // The entry has only 7 bands, so bands 7 and 8 of channel 1 keep their starting value of -40.
    EXPECT_EQ(levels.Level(1, 7), -40.0f) << "bands the entry never had stay as they were";
}

TEST(BandLevels, BarHeightsOnTheDecibelAxis)
{
    EXPECT_NEAR(*BandLevels::BarHeight(32766), 40, 1e-9);
    EXPECT_NEAR(*BandLevels::BarHeight(326.67f), 0, 1e-3);
    EXPECT_NEAR(*BandLevels::BarHeight(0), -50.3, 0.01);
    // Both -40 and -1 give no bar.
    EXPECT_FALSE(BandLevels::BarHeight(-40).has_value()) << "no bar for a channel never heard";
    EXPECT_FALSE(BandLevels::BarHeight(-1).has_value());
}
