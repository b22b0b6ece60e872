/*
 * Thresholds are tested from the top down; 1500 passes 1279 and gives 4, ".35s".
 */
#include "recorder/SweepTable.h"

Sweep SweepFor(std::int32_t sliderValue)
{
    if (sliderValue > 1793)
        return {1, "1.15s"};
    if (sliderValue > 1535)
        return {2, ".45s"};
    if (sliderValue > 1279)
        return {4, ".35s"};
    if (sliderValue > 1023)
        return {6, ".30s"};
    return {8, ".15s"};
}
