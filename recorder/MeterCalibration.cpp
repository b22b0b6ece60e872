/*
 * Builds two tables indexed by slider value, a meter factor and a step width, each from a running
 * sequence with fixed entries laid over it. ForSlider turns one slider value into a meter
 * calibration: the minimum is minus the value times the rounded step, and the factor is taken as
 * it stands. For example, value 10 takes step 382 and factor 1.2, which gives the minimum -3820 of
 * the "-10dbFS" preset. Position maps a peak level onto the meter with a calibration, and Overload
 * gives how far a position runs past OverloadStart.
 */
#include "recorder/MeterCalibration.h"

#include "platform/system/Exception.h"

#include <cmath>

namespace meters {

namespace {

// Half to even, as the default floating-point rounding mode does.
int Round(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

CalibrationTables BuildCalibrationTables()
{
    CalibrationTables tables{};
    // Each sum is taken in double precision and stored in single precision, so the small
    // errors of 0.04 add up: entry 5 is 1.0000001 and entry 19 lies just below 1.56.
    tables.factors[0] = 0.8f;
    // The whole chain is computed before the fixed entries are written, so the fixed entries never
    // feed the entries that follow them.
    for (int k = 0; k + 1 < SliderValues; ++k)
        tables.factors[k + 1] = static_cast<float>(double{tables.factors[k]} + 0.04);
    for (const auto& [index, factor] : {std::pair{3, 0.95f},
                                        {6, 1.0f},
                                        {9, 1.11f},
                                        {12, 1.29f},
                                        {15, 1.4f},
                                        {18, 1.56f},
                                        {21, 1.67f},
                                        {24, 1.72f}})
        tables.factors[index] = factor;

    tables.steps[6] = 430;
    // Entries 0 to 5 come only from the fixed list; from 6 on, each step is the previous one minus
    // 11.666, rounded: 430, 418, 406, 394, 382, and so on. Entry 10 stays 382 because entry 9 is
    // only replaced after the chain is done.
    for (int k = 6; k + 1 < SliderValues; ++k)
        tables.steps[k + 1] = static_cast<float>(Round(tables.steps[k] - 11.666));
    for (const auto& [index, step] : {std::pair{0, 2000.0f},
                                      {1, 1400.0f},
                                      {2, 900.0f},
                                      {3, 700.0f},
                                      {4, 600.0f},
                                      {5, 500.0f},
                                      {9, 380.0f},
                                      {12, 330.0f},
                                      {15, 310.0f},
                                      {18, 280.0f},
                                      {21, 266.0f},
                                      {24, 260.0f}})
        tables.steps[index] = step;
    return tables;
}

Calibration ForSlider(int value)
{
    // Values outside 0 to SliderValues - 1 would index past both tables.
    PLATFORM_ASSERT(value >= 0 && value < SliderValues);
    // The tables are built again on every call, and no state is kept between calls.
    const CalibrationTables tables = BuildCalibrationTables();
    const auto index = static_cast<std::size_t>(value);
    return {-(value * Round(tables.steps[index])), tables.factors[index]};
}

QString SliderText(int value)
{
    // Value 18 gives "-18dbFS".
    return QString("-%1dbFS").arg(value);
}

const std::array<Preset, PresetCount>& Presets()
{
    static const std::array<Preset, PresetCount> presets{{
        {"0 db/test", {0, 0.8f}, 0},
        {"-9 db DIN", {-3420, 1.11f}, 9},
        {"-10dbFS", {-3820, 1.2f}, 10},
        {"-18 dbFS", {-5040, 1.56f}, 18},
        {"-21 dbFS", {-5586, 1.67f}, 21},
        {"-24 dbFS", {-6240, 1.72f}, 24},
    }};
    return presets;
}

// A level of 1000 with minimum -3420 and factor 1.11 gives 4420 × 1.11 = 4906.2, which rounds to
// 4906.
int Position(std::uint16_t level, const Calibration& calibration)
{
    // Exact in double: a 17-bit difference times a 24-bit mantissa.
    return Round((static_cast<double>(level) - calibration.minimum)
                 * static_cast<double>(calibration.factor));
}

int Overload(int position)
{
    // Positions up to OverloadStart give 0, so the overload bar stays empty.
    return position > OverloadStart ? position - OverloadStart : 0;
}

}  // namespace meters
