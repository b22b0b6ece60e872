#pragma once

#include "platform/mixer/MixerService.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A mixer service whose mixers are described by the test: lines, controls and their values as
// plain data. Every mixer has the same layout. It checks that values are asked for with exactly
// as many entries as a control holds, logs every call, and fails the calls the test names.
// Put it in place with platform::mixer::ScopedMixerService.
class ScriptedMixerService : public platform::mixer::MixerService {
public:
    struct Control {
        platform::mixer::MixerControl control;
        std::vector<std::int32_t> values;              // as many as a read or write must give
        std::vector<platform::mixer::ListText> texts;  // of a control with items
    };
    struct Line {
        // Its indexes and its control and connection counts are filled in.
        platform::mixer::MixerLine line;
        std::vector<Control> controls;
    };
    struct Destination {
        Line line;
        std::vector<Line> sources;
    };

    std::uint32_t mixers = 1;
    platform::mixer::MixerCaps caps{};  // its destination count is filled in
    std::vector<Destination> destinations;

    // The calls that passed the service's contract checks, in order: "GetDevCaps <mixer>",
    // "Open <mixer>" (" window" when with one), "Close", "GetDestinationLine <d>",
    // "GetSourceLine <d> <s>", "GetLineControls <line id>", "GetControlValues <control id>
    // <channels> <items>", "GetControlListTexts <control id> <channels> <items>",
    // "SetControlValues <control id> <channels> <items>: <values...>".
    std::vector<std::string> log;

    // The next `times` calls with this name ("Open", "GetSourceLine", ...) answer `result` and do
    // nothing else.
    void FailNext(const std::string& call, std::uint32_t result, int times = 1);
    // The values a control holds now.
    std::vector<std::int32_t>& Values(std::uint32_t controlId);
    // Reports a change to the window of the last mixer opened with one.
    void Post(platform::mixer::Notification::Kind kind, std::uint32_t id);

protected:
    std::uint32_t DoMixerCount() override { return mixers; }
    std::uint32_t DoGetDevCaps(std::uint32_t mixer, platform::mixer::MixerCaps& caps) override;
    std::uint32_t DoOpen(platform::mixer::MixerHandle handle, std::uint32_t mixer,
                         platform::mixer::NotificationWindow* window) override;
    void DoClose(platform::mixer::MixerHandle handle) override;
    std::uint32_t DoGetDestinationLine(platform::mixer::MixerHandle handle,
                                       std::uint32_t destination,
                                       platform::mixer::MixerLine& line) override;
    std::uint32_t DoGetSourceLine(platform::mixer::MixerHandle handle, std::uint32_t destination,
                                  std::uint32_t source, platform::mixer::MixerLine& line) override;
    std::uint32_t DoGetLineControls(platform::mixer::MixerHandle handle, std::uint32_t lineId,
                                    std::span<platform::mixer::MixerControl> controls) override;
    std::uint32_t DoGetControlValues(platform::mixer::MixerHandle handle,
                                     const platform::mixer::ControlDetails& details,
                                     std::span<std::int32_t> values) override;
    std::uint32_t DoGetControlListTexts(platform::mixer::MixerHandle handle,
                                        const platform::mixer::ControlDetails& details,
                                        std::span<platform::mixer::ListText> texts) override;
    std::uint32_t DoSetControlValues(platform::mixer::MixerHandle handle,
                                     const platform::mixer::ControlDetails& details,
                                     std::span<const std::int32_t> values) override;

private:
    // Logs the call; true when it is to fail with *result.
    bool Call(const std::string& name, const std::string& details, std::uint32_t& result);
    const Line* FindLine(std::uint32_t lineId) const;
    Control* FindControl(std::uint32_t controlId);
    static platform::mixer::MixerLine Described(const Line& line, std::uint32_t destination,
                                                std::uint32_t source, std::size_t connections);

    std::map<std::string, std::pair<std::uint32_t, int>> failures_;
    platform::mixer::NotificationWindow* window_ = nullptr;
    platform::mixer::MixerHandle windowHandle_ = platform::mixer::NoHandle;
};

}  // namespace testsupport
