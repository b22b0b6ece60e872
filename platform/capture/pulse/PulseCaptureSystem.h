#pragma once

#include "platform/capture/CaptureDevice.h"

#include <optional>

namespace platform::capture {

// Capture devices on the sound server: the default input first (no identifier), then every
// source in the server's order, monitors of outputs included, each by its description.
class PulseCaptureSystem : public CaptureSystem {
public:
    // Read once, on first use; only the default input when no server can be reached.
    const std::vector<CaptureDriver>& Drivers() override;
    // None when no server can be reached or the source is not there.
    std::unique_ptr<CaptureDevice> Open(const QString& id) override;

private:
    std::optional<std::vector<CaptureDriver>> drivers_;
};

}  // namespace platform::capture
