/*
 * Turns one wave device into the six texts of its sound card column, with every number in decimal
 * and the version as major, a dot and minor.
 */
#include "audioinfo/DeviceColumn.h"

namespace audioinfo {

std::array<QString, 6> DeviceColumnValues(const TdeAudioDevice& device)
{
    return {device.Name(),
            QString::number(device.DeviceID()),
            QString("%1.%2").arg(device.VersionMajor()).arg(device.VersionMinor()),
            QString::number(device.ManufacturerID()),
            QString::number(device.Channels()),
            QString::number(device.ProductID())};
}

}  // namespace audioinfo
