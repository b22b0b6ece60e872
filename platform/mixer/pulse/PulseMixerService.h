#pragma once

#include "platform/mixer/MixerService.h"
#include "platform/mixer/pulse/PulseMixerLayout.h"
#include "platform/pulse/Connection.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::mixer {

class PulseMixerWatch;

// The mixer service on the sound server: one mixer while a server is reachable, none otherwise
// (found out quickly), laid out as PulseMixerLayout describes. Every call reads the server's
// state afresh and answers from it; writes go to the server before the call returns. A mixer
// opened with a notification window follows the server's events (PulseMixerWatch).
class PulseMixerService : public MixerService {
public:
    // `server`: a libpulse server string; empty for the process-wide connection to the default.
    explicit PulseMixerService(std::string server = {});
    ~PulseMixerService() override;

protected:
    std::uint32_t DoMixerCount() override;
    std::uint32_t DoGetDevCaps(std::uint32_t mixer, MixerCaps& caps) override;
    std::uint32_t DoOpen(MixerHandle handle, std::uint32_t mixer,
                         NotificationWindow* window) override;
    void DoClose(MixerHandle handle) override;
    std::uint32_t DoGetDestinationLine(MixerHandle handle, std::uint32_t destination,
                                       MixerLine& line) override;
    std::uint32_t DoGetSourceLine(MixerHandle handle, std::uint32_t destination,
                                  std::uint32_t source, MixerLine& line) override;
    std::uint32_t DoGetLineControls(MixerHandle handle, std::uint32_t lineId,
                                    std::span<MixerControl> controls) override;
    std::uint32_t DoGetControlValues(MixerHandle handle, const ControlDetails& details,
                                     std::span<std::int32_t> values) override;
    std::uint32_t DoGetControlListTexts(MixerHandle handle, const ControlDetails& details,
                                        std::span<ListText> texts) override;
    std::uint32_t DoSetControlValues(MixerHandle handle, const ControlDetails& details,
                                     std::span<const std::int32_t> values) override;

private:
    struct OpenMixer {
        std::shared_ptr<pulse::Connection> connection;
        std::unique_ptr<PulseMixerWatch> watch;  // with a notification window
    };

    // Reads the server's state (through the mixer's own connection, or the service's for
    // NoHandle) and answers from it: `answer` runs with the connection's lock held. Error when the
    // server does not answer.
    std::uint32_t WithLayout(
        MixerHandle handle,
        const std::function<std::uint32_t(const PulseMixerLayout&, pulse::Connection&)>& answer);
    // With the lock held: makes one change on the server and waits until it is made.
    static bool Apply(pulse::Connection& connection, const ServerChange& change);

    pulse::ServiceConnection connection_;
    std::mutex mutex_;  // guards open_
    std::map<MixerHandle, OpenMixer> open_;
};

}  // namespace platform::mixer
