#pragma once

#include "deaudio/TdeAudioDevice.h"

#include <QString>

#include <array>

namespace audioinfo {

// What a device column of the sound card page shows of a device, top to bottom: its name, its
// number, the driver version ("5.10": major, a dot, minor, both in decimal), the manufacturer
// identifier, the most channels and the product identifier.
std::array<QString, 6> DeviceColumnValues(const TdeAudioDevice& device);

}  // namespace audioinfo
