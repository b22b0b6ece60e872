#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The level meters' arithmetic: the calibration tables behind the slider, the presets of the
// calibration list, and where a level puts a meter's bar.
//
// The meters are linear in the sample value: a level L (0 .. 32767) sits at
// Round((L - minimum) * factor) on a scale that ends at MeterMaximum, where Round is half to
// even. The calibration moves the minimum (the offset) and the factor (the gain).
namespace meters {

inline constexpr int MeterMaximum = 32767;
// A meter's overload bar fills from here to MeterMaximum (0 .. 4767).
inline constexpr int OverloadStart = 28000;
inline constexpr int OverloadRange = MeterMaximum - OverloadStart;
// The slider's values, 0 .. 24.
inline constexpr int SliderValues = 25;

// The two tables indexed by the slider value, in single precision as they are built: the gain,
// and the step whose multiple by the slider value is the meter minimum.
struct CalibrationTables {
    std::array<float, SliderValues> factors;
    std::array<float, SliderValues> steps;
};
CalibrationTables BuildCalibrationTables();

struct Calibration {
    int minimum;  // the meter minimum, <= 0
    float factor;
};

// The calibration of a slider value. Precondition: 0 <= value < SliderValues.
Calibration ForSlider(int value);
// What the calibration list shows for a slider value: "-18dbFS" for 18.
QString SliderText(int value);

// The calibration list's entries, in their order.
struct Preset {
    const char* text;
    Calibration calibration;
    int sliderValue;
};
inline constexpr int PresetCount = 6;
const std::array<Preset, PresetCount>& Presets();

// The bar position of a level, before the meter clamps it to its range.
int Position(std::uint16_t level, const Calibration& calibration);
// The overload bar of a meter whose position reads `position`: 0 up to OverloadStart.
int Overload(int position);

}  // namespace meters
