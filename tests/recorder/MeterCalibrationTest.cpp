// The meters' arithmetic: the calibration tables, the presets, and where a level puts a bar.

#include "recorder/MeterCalibration.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// One slider value's expected calibration. factorBits is checked bit for bit against the float,
// and readingAtSilence is what Position gives for level 0 under that value's calibration.
struct SliderRow {
    int value;
    std::uint32_t factorBits;
    float step;
    int minimum;
    int readingAtSilence;
};

// The single-precision sums of 0.04 drift, so the bits are the table's own, not 0.8 + 0.04 v.
const SliderRow SliderTable[] = {
    {0, 0x3F4CCCCD, 2000, 0, 0},         {1, 0x3F570A3E, 1400, -1400, 1176},
    {2, 0x3F6147AF, 900, -1800, 1584},   {3, 0x3F733333, 700, -2100, 1995},
    {4, 0x3F75C291, 600, -2400, 2304},   {5, 0x3F800001, 500, -2500, 2500},
    {6, 0x3F800000, 430, -2580, 2580},   {7, 0x3F8A3D71, 418, -2926, 3160},
    {8, 0x3F8F5C29, 406, -3248, 3638},   {9, 0x3F8E147B, 380, -3420, 3796},
    {10, 0x3F999999, 382, -3820, 4584},  {11, 0x3F9EB851, 370, -4070, 5047},
    {12, 0x3FA51EB8, 330, -3960, 5108},  {13, 0x3FA8F5C1, 346, -4498, 5937},
    {14, 0x3FAE1479, 334, -4676, 6359},  {15, 0x3FB33333, 310, -4650, 6510},
    {16, 0x3FB851E9, 310, -4960, 7142},  {17, 0x3FBD70A1, 298, -5066, 7498},
    {18, 0x3FC7AE14, 280, -5040, 7862},  {19, 0x3FC7AE11, 274, -5206, 8121},
    {20, 0x3FCCCCC9, 262, -5240, 8384},  {21, 0x3FD5C28F, 266, -5586, 9329},
    {22, 0x3FD70A39, 238, -5236, 8796},  {23, 0x3FDC28F1, 226, -5198, 8941},
    {24, 0x3FDC28F6, 260, -6240, 10733},
};

}  // namespace

TEST(MeterCalibration, EverySliderValueHasItsFactorStepMinimumAndSilence)
{
    const meters::CalibrationTables tables = meters::BuildCalibrationTables();
    for (const SliderRow& row : SliderTable) {
        SCOPED_TRACE(row.value);
        const auto index = static_cast<std::size_t>(row.value);
        // The comparison goes through bit_cast, so the table's exact bits are checked, including
        // any drift from summing.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(tables.factors[index]), row.factorBits);
        EXPECT_EQ(tables.steps[index], row.step);
        // ForSlider must agree with the built tables on the factor, and it supplies the minimum
        // that each value gets.
        const meters::Calibration calibration = meters::ForSlider(row.value);
        EXPECT_EQ(calibration.minimum, row.minimum);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(calibration.factor), row.factorBits);
        EXPECT_EQ(meters::Position(0, calibration), row.readingAtSilence);
    }
    // The table lists each value once, starting at 0. If its size equals SliderValues, every
    // slider value was checked.
    EXPECT_EQ(std::size(SliderTable), std::size_t(meters::SliderValues));
    // Values one past each end of 0..24 are rejected with an assertion failure, not clamped to a
    // valid row.
    EXPECT_THROW(meters::ForSlider(25), platform::AssertionFailure);
    EXPECT_THROW(meters::ForSlider(-1), platform::AssertionFailure);
}

TEST(MeterCalibration, LevelsAtTheStartUpCalibrationAndTheOverload)
{
    // This calibration matches slider 18's row: minimum -5040 and a silence reading of 7862. The
    // positions below agree with (level - minimum) × factor, rounded. For example, (12909 + 5040)
    // × 1.56 = 28000.44 gives 28000. Overload agrees with the amount above 28000: 28002 gives 2,
    // and 58979 gives 30979.
    const meters::Calibration startUp{-5040, 1.56f};
    struct Case {
        std::uint16_t level;
        int position;
        int overload;
    };
    for (const Case& c : {Case{0, 7862, 0}, Case{12909, 28000, 0}, Case{12910, 28002, 2},
                          Case{32767, 58979, 30979}, Case{65535, 110097, 82097}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(meters::Position(c.level, startUp), c.position);
        EXPECT_EQ(meters::Overload(c.position), c.overload);
    }
    // Full scale at "0 db/test" stays out of the overload zone.
    EXPECT_EQ(meters::Position(32767, meters::Presets()[0].calibration), 26214);
    EXPECT_EQ(meters::Overload(26214), 0);
}

TEST(MeterCalibration, HalvesRoundToEven)
{
    // 0.5 is exact in single precision: 1 * 0.5 and 3 * 0.5 lie half-way.
    EXPECT_EQ(meters::Position(1, {0, 0.5f}), 0);
    // 1.5 goes up to 2 and 2.5 goes down to 2, the even neighbour in each case, just as 0.5 went
    // to 0.
    EXPECT_EQ(meters::Position(3, {0, 0.5f}), 2);
    EXPECT_EQ(meters::Position(5, {0, 0.5f}), 2);
}

TEST(MeterCalibration, PresetsAndSliderTexts)
{
    const char* texts[] = {"0 db/test", "-9 db DIN", "-10dbFS", "-18 dbFS", "-21 dbFS", "-24 dbFS"};
    for (int i = 0; i < meters::PresetCount; ++i) {
        const meters::Preset& preset = meters::Presets()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(preset.text);
        EXPECT_STREQ(preset.text, texts[i]);
        // Every preset's minimum is its slider value's; "-10dbFS" alone differs in the factor.
        const meters::Calibration slider = meters::ForSlider(preset.sliderValue);
        EXPECT_EQ(preset.calibration.minimum, slider.minimum);
        // Equality of the factors is expected for every preset except the one on slider value 10.
        EXPECT_EQ(preset.calibration.factor == slider.factor, preset.sliderValue != 10);
    }
    // Slider texts have no space before dbFS, unlike the preset texts, and value 0 still gets its
    // minus sign.
    EXPECT_EQ(meters::SliderText(18), "-18dbFS");
    EXPECT_EQ(meters::SliderText(0), "-0dbFS");
}
