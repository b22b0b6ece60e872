/*
 * Answers the mixer service's calls from the test's data: destinations with their source lines,
 * and each line's controls with their values and list texts. Every call first goes through Call,
 * which logs it and may return a failure set by FailNext; only calls that pass get the scripted
 * answer. Lines and controls are looked up by id across all destinations and sources, and reads
 * and writes must bring exactly as many entries as the control holds. Opening with a window
 * remembers that window, so that Post can send change notifications to it.
 */
#include "tests/support/ScriptedMixerService.h"

#include "platform/system/ResultCodes.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport {

using namespace platform::mixer;
namespace mmresult = platform::mmresult;

namespace {

std::string DetailsText(const ControlDetails& details)
{
    // The entry lists the id, the channels and the item count; for example, control 7 with 2
    // channels and no items logs "7 2 0".
    return std::to_string(details.controlId) + " " + std::to_string(details.channels) + " "
           + std::to_string(details.multipleItems);
}

}  // namespace

void ScriptedMixerService::FailNext(const std::string& call, std::uint32_t result, int times)
{
    // A count of zero or less leaves any failure already set for the call in place.
    if (times > 0)
        failures_[call] = {result, times};
}

bool ScriptedMixerService::Call(const std::string& name, const std::string& details,
                                std::uint32_t& result)
{
    log.push_back(details.empty() ? name : name + " " + details);
    const auto failure = failures_.find(name);
    if (failure == failures_.end())
        return false;
    result = failure->second.first;
    // Each failing call uses up one of the remaining count, and at zero the entry is removed so
    // that later calls succeed. With times 2, the first two calls fail and the third answers
    // normally.
    if (--failure->second.second == 0)
        failures_.erase(failure);
    return true;
}

const ScriptedMixerService::Line* ScriptedMixerService::FindLine(std::uint32_t lineId) const
{
    // Lines are searched one destination at a time, with each destination's own line checked
    // before its sources. The first line with the id wins, so an id repeated on a later line is
    // never found.
    for (const Destination& destination : destinations) {
        if (destination.line.line.lineId == lineId)
            return &destination.line;
        for (const Line& source : destination.sources)
            if (source.line.lineId == lineId)
                return &source;
    }
    return nullptr;
}

ScriptedMixerService::Control* ScriptedMixerService::FindControl(std::uint32_t controlId)
{
    const auto find = [&](Line& line) -> Control* {
        for (Control& control : line.controls)
            if (control.control.controlId == controlId)
                return &control;
        return nullptr;
    };
    // The search runs in the same order as FindLine, so a control id repeated on several lines
    // resolves to the first one met.
    for (Destination& destination : destinations) {
        if (Control* control = find(destination.line))
            return control;
        for (Line& source : destination.sources)
            if (Control* control = find(source))
                return control;
    }
    return nullptr;
}

std::vector<std::int32_t>& ScriptedMixerService::Values(std::uint32_t controlId)
{
    Control* control = FindControl(controlId);
    // Throws std::invalid_argument naming the id instead of returning null.
    if (!control)
        throw std::invalid_argument("no scripted control " + std::to_string(controlId));
    return control->values;
}

MixerLine ScriptedMixerService::Described(const Line& line, std::uint32_t destination,
                                          std::uint32_t source, std::size_t connections)
{
    // Starts from the scripted description and overwrites the fields the service derives, so a
    // test need not keep counts or indexes in step with its vectors.
    MixerLine described = line.line;
    described.destination = destination;
    described.source = source;
    described.controls = static_cast<std::uint32_t>(line.controls.size());
    described.connections = static_cast<std::uint32_t>(connections);
    return described;
}

void ScriptedMixerService::Post(Notification::Kind kind, std::uint32_t id)
{
    // Needs a mixer that was opened with a window first; the notification carries that mixer's
    // handle.
    window_->Post({kind, windowHandle_, id});
}

std::uint32_t ScriptedMixerService::DoGetDevCaps(std::uint32_t mixer, MixerCaps& described)
{
    std::uint32_t result = mmresult::NoError;
    if (Call("GetDevCaps", std::to_string(mixer), result))
        return result;
    // The destination count always follows the scripted destinations, whatever caps holds.
    described = caps;
    described.destinations = static_cast<std::uint32_t>(destinations.size());
    return mmresult::NoError;
}

std::uint32_t ScriptedMixerService::DoOpen(MixerHandle handle, std::uint32_t mixer,
                                           NotificationWindow* window)
{
    std::uint32_t result = mmresult::NoError;
    if (Call("Open", std::to_string(mixer) + (window ? " window" : ""), result))
        return result;
    // Opening without a window leaves the window from an earlier opening in place.
    if (window) {
        window_ = window;
        windowHandle_ = handle;
    }
    return mmresult::NoError;
}

void ScriptedMixerService::DoClose(MixerHandle)
{
    // Close goes around Call, so FailNext cannot make it fail.
    log.push_back("Close");
}

std::uint32_t ScriptedMixerService::DoGetDestinationLine(MixerHandle, std::uint32_t destination,
                                                         MixerLine& line)
{
    std::uint32_t result = mmresult::NoError;
    if (Call("GetDestinationLine", std::to_string(destination), result))
        return result;
    if (destination >= destinations.size())
        return mmresult::MixerInvalidLine;
    const Destination& found = destinations[destination];
    // A destination line reports source index 0 and gives its number of sources as its
    // connections.
    line = Described(found.line, destination, 0, found.sources.size());
    return mmresult::NoError;
}

std::uint32_t ScriptedMixerService::DoGetSourceLine(MixerHandle, std::uint32_t destination,
                                                    std::uint32_t source, MixerLine& line)
{
    std::uint32_t result = mmresult::NoError;
    if (Call("GetSourceLine", std::to_string(destination) + " " + std::to_string(source), result))
        return result;
    if (destination >= destinations.size() || source >= destinations[destination].sources.size())
        return mmresult::MixerInvalidLine;
    line = Described(destinations[destination].sources[source], destination, source, 0);
    return mmresult::NoError;
}

std::uint32_t ScriptedMixerService::DoGetLineControls(MixerHandle, std::uint32_t lineId,
                                                      std::span<MixerControl> controls)
{
    std::uint32_t result = mmresult::NoError;
    if (Call("GetLineControls", std::to_string(lineId), result))
        return result;
    const Line* line = FindLine(lineId);
    if (!line)
        return mmresult::MixerInvalidLine;
    // The caller's span must match the line's control count exactly; one more or one fewer gives
    // InvalidParam, never a partial copy.
    if (controls.size() != line->controls.size())
        return mmresult::InvalidParam;
    for (std::size_t i = 0; i < controls.size(); ++i)
        controls[i] = line->controls[i].control;
    return mmresult::NoError;
}

std::uint32_t ScriptedMixerService::DoGetControlValues(MixerHandle, const ControlDetails& details,
                                                       std::span<std::int32_t> values)
{
    std::uint32_t result = mmresult::NoError;
    if (Call("GetControlValues", DetailsText(details), result))
        return result;
    const Control* control = FindControl(details.controlId);
    if (!control)
        return mmresult::MixerInvalidControl;
    if (values.size() != control->values.size())
        return mmresult::InvalidParam;
    std::ranges::copy(control->values, values.begin());
    return mmresult::NoError;
}

std::uint32_t ScriptedMixerService::DoGetControlListTexts(MixerHandle,
                                                          const ControlDetails& details,
                                                          std::span<ListText> texts)
{
    std::uint32_t result = mmresult::NoError;
    if (Call("GetControlListTexts", DetailsText(details), result))
        return result;
    const Control* control = FindControl(details.controlId);
    if (!control)
        return mmresult::MixerInvalidControl;
    if (texts.size() != control->texts.size())
        return mmresult::InvalidParam;
    std::ranges::copy(control->texts, texts.begin());
    return mmresult::NoError;
}

std::uint32_t ScriptedMixerService::DoSetControlValues(MixerHandle, const ControlDetails& details,
                                                       std::span<const std::int32_t> values)
{
    // The values are part of the log entry, for example "7 1 0: 100", and they are logged even
    // when the call is set to fail.
    std::string text = DetailsText(details) + ":";
    for (const std::int32_t value : values)
        text += " " + std::to_string(value);
    std::uint32_t result = mmresult::NoError;
    if (Call("SetControlValues", text, result))
        return result;
    Control* control = FindControl(details.controlId);
    if (!control)
        return mmresult::MixerInvalidControl;
    if (values.size() != control->values.size())
        return mmresult::InvalidParam;
    // Only a successful write changes the stored values, which Values then returns.
    control->values.assign(values.begin(), values.end());
    return mmresult::NoError;
}

}  // namespace testsupport
