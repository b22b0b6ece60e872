#pragma once

#include "platform/capture/CaptureDevice.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::pulse {
class Connection;
}

namespace platform::capture {

// Capture devices on the sound server: the default input first (no identifier), then every
// source in the server's order, monitors of outputs included, each by its description.
class PulseCaptureSystem : public CaptureSystem {
public:
    // `server`: a libpulse server string; empty for the user's server, through the process-wide
    // connection.
    explicit PulseCaptureSystem(std::string server = {}) : server_(std::move(server)) {}

    // Read once, on first use; only the default input when no server can be reached.
    const std::vector<CaptureDriver>& Drivers() override;
    // None when no server can be reached or the source is not there.
    std::unique_ptr<CaptureDevice> Open(const QString& id) override;

private:
    // Null when no server answers.
    std::shared_ptr<pulse::Connection> Connect();

    std::string server_;
    std::shared_ptr<pulse::Connection> own_;
    std::optional<std::vector<CaptureDriver>> drivers_;
};

}  // namespace platform::capture
