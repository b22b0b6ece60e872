#pragma once

#include "platform/audio/WaveService.h"
#include "platform/pulse/Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::audio {

// One source or sink as the server described it when the list was read.
struct PulseDevice {
    std::string name;  // the server's name, used to open it
    std::string description;
    std::uint16_t channels = 0;
    std::uint16_t vendorId = 0;  // device.vendor.id / device.product.id, when the server has them
    std::uint16_t productId = 0;
};

// The server's devices at one moment, each list in the server's order: inputs are its sources
// (monitors of sinks included, so that what is played can be recorded back), outputs its sinks.
struct PulseDeviceList {
    std::vector<PulseDevice> sources;
    std::vector<PulseDevice> sinks;
    std::uint16_t serverVersion = 0;  // major in the high byte, minor in the low byte

    // Reads the lists; nothing when the server does not answer.
    static std::optional<PulseDeviceList> Read(pulse::Connection& connection);
};

// Capabilities of one device: the description cut to the 32-byte name field (at a character
// boundary), the vendor and product ids, the server's version as driver version, the channels
// of the device's sample spec; outputs support volume, left/right volume (two channels or more)
// and a sample-accurate position.
void FillCaps(const PulseDevice& device, std::uint16_t serverVersion, WaveOutCaps& caps,
              bool output);

}  // namespace platform::audio
