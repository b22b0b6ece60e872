/*
 * Presents the sound server's state as a two-destination mixer and turns mixer control writes into
 * server changes. A PulseMixerLayout is built over one PulseMixerState that it only borrows. Each
 * query resolves a line or control id against that state: FindControl maps an id to a Control that
 * points into the state, and Resolve checks the caller's details against it. PlanWrite only lists
 * ServerChange records and leaves applying them to the caller. ChangesBetween compares two states
 * to list the line and control notifications between them.
 */
#include "platform/mixer/pulse/PulseMixerLayout.h"

#include "platform/system/FixedText.h"
#include "platform/system/ResultCodes.h"

#include <algorithm>
#include <tuple>

namespace platform::mixer {

namespace mmresult = platform::mmresult;

namespace {

// Ids 0 to 2 belong to the playback controls and the multiplexer, and 3 is never produced. Because
// this base is even, every input volume id is even and every input mute id is odd.
constexpr std::uint32_t FirstInputControlId = 4;
constexpr std::int32_t MaxVolume = 65535;
// The recording destination is stereo, as the recorder records.
constexpr std::uint32_t RecordingChannels = 2;
constexpr const char* RecordingName = "Recording";

// One mixer volume per channel, in the device's channel order.
std::vector<std::int32_t> VolumeValues(const PulseVolumeDevice& device)
{
    std::vector<std::int32_t> values;
    for (std::uint8_t channel = 0; channel < device.volume.channels; ++channel)
        values.push_back(MixerVolume(device.volume.values[channel]));
    return values;
}

// Item i belongs to state.inputs[i], in the same order as the source lines and the list texts. It
// reads 1 only for the default source while that source is unmuted.
std::vector<std::int32_t> MuxValuesOf(const PulseMixerState& state)
{
    std::vector<std::int32_t> values;
    for (const PulseVolumeDevice& input : state.inputs)
        values.push_back(input.name == state.server.defaultSourceName && !input.muted ? 1 : 0);
    return values;
}

// Collects the server indexes in list order. A reordered list therefore compares unequal, just
// like an added or removed input.
std::vector<std::uint32_t> InputIds(const PulseMixerState& state)
{
    std::vector<std::uint32_t> ids;
    for (const PulseVolumeDevice& input : state.inputs)
        ids.push_back(input.index);
    return ids;
}

// Searches by server index, not by position in the list. The pointer returned lives only as long
// as the state it points into.
const PulseVolumeDevice* FindInput(const PulseMixerState& state, std::uint32_t index)
{
    for (const PulseVolumeDevice& input : state.inputs)
        if (input.index == index)
            return &input;
    return nullptr;
}

MixerLine Line(std::uint32_t destination, std::uint32_t source, std::uint32_t lineId,
               std::uint32_t channels, std::uint32_t connections, std::uint32_t controls,
               const std::string& name)
{
    MixerLine line{destination, source, lineId, channels, connections, controls, {}};
    CopyToField(name, line.name);
    return line;
}

}  // namespace

// A control resolved against the current state. device points into the layout's state and is null
// for the multiplexer.
struct PulseMixerLayout::Control {
    enum class Kind { Volume, Mute, Mux };
    Kind kind;
    MixerControl record;
    const PulseVolumeDevice* device;  // of a volume or mute control
    bool sink;                        // the device is the playback destination's
};

// For example, server index 3 gives volume id 4 + 6 = 10 and mute id 11. FindControl inverts this
// as (11 - 4) / 2 = 3, and the odd id marks the mute.
std::uint32_t InputVolumeId(const PulseVolumeDevice& input)
{
    return FirstInputControlId + 2 * input.index;
}

std::uint32_t InputMuteId(const PulseVolumeDevice& input)
{
    return FirstInputControlId + 2 * input.index + 1;
}

// Rounds to the nearest value, with the product taken in 64 bits. With PA_VOLUME_NORM at 65536,
// half of it (32768) gives (32768 * 65535 + 32768) / 65536 = 32768.
std::int32_t MixerVolume(pa_volume_t volume)
{
    const std::uint64_t capped = std::min<pa_volume_t>(volume, PA_VOLUME_NORM);
    return static_cast<std::int32_t>((capped * MaxVolume + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

// Rounds to the nearest server volume. For example, 32768 becomes (32768 * 65536 + 32767) / 65535
// = 32769, and MixerVolume(32769) gives back 32768. The value 65535 maps exactly to
// PA_VOLUME_NORM.
pa_volume_t ServerVolume(std::int32_t volume)
{
    return static_cast<pa_volume_t>((std::uint64_t(volume) * PA_VOLUME_NORM + MaxVolume / 2)
                                    / MaxVolume);
}

// Only the first `channels` entries are compared, so unused entries in the arrays never affect
// equality.
bool ServerChange::operator==(const ServerChange& other) const
{
    // pa_cvolume_equal takes valid volumes only; a mute or default change has none.
    return kind == other.kind && device == other.device && mute == other.mute
           && volume.channels == other.volume.channels
           && std::equal(volume.values, volume.values + volume.channels, other.volume.values);
}

void PulseMixerLayout::Caps(MixerCaps& caps) const
{
    // The server is no hardware: manufacturer and product stay 0.
    caps.driverVersion = state_.server.VersionWord();
    CopyToField(state_.server.name, caps.productName);
    // Two destinations are reported even when there is no default sink.
    caps.destinations = 2;
}

std::uint32_t PulseMixerLayout::DestinationLine(std::uint32_t destination, MixerLine& line) const
{
    // Without a default sink the playback line still answers NoError, but with zero channels and
    // no controls, so LineControls then expects an empty span.
    if (destination == PlaybackDestination) {
        const std::optional<PulseVolumeDevice>& sink = state_.defaultSink;
        line = sink ? Line(destination, 0, PlaybackLineId, sink->volume.channels, 0, 2,
                           sink->description)
                    : Line(destination, 0, PlaybackLineId, 0, 0, 0, {});
        return mmresult::NoError;
    }
    // Connections count the input source lines. The single control is the multiplexer, which
    // exists only while there is at least one input.
    if (destination == RecordingDestination) {
        const auto inputs = static_cast<std::uint32_t>(state_.inputs.size());
        line = Line(destination, 0, RecordingLineId, RecordingChannels, inputs, inputs ? 1 : 0,
                    RecordingName);
        return mmresult::NoError;
    }
    return mmresult::MixerInvalidLine;
}

// `source` is a position in state_.inputs, while the line id returned is the input's server index.
// Only the recording destination has sources.
std::uint32_t PulseMixerLayout::SourceLine(std::uint32_t destination, std::uint32_t source,
                                           MixerLine& line) const
{
    if (destination != RecordingDestination || source >= state_.inputs.size())
        return mmresult::MixerInvalidLine;
    const PulseVolumeDevice& input = state_.inputs[source];
    line = Line(destination, source, input.index, input.volume.channels, 0, 2, input.description);
    return mmresult::NoError;
}

std::optional<PulseMixerLayout::Control>
PulseMixerLayout::FindControl(std::uint32_t controlId) const
{
    const auto volumeOrMute = [&](const PulseVolumeDevice& device, bool sink, bool mute) {
        return mute ? Control{Control::Kind::Mute,
                              {controlId, ControlMute, ControlUniform, 0},
                              &device,
                              sink}
                    : Control{
                        Control::Kind::Volume, {controlId, ControlVolume, 0, 0}, &device, sink};
    };
    // Playback ids resolve only while a default sink exists, and the multiplexer only while there
    // are inputs. This way the ids listed by LineControls always resolve.
    if (controlId == PlaybackVolumeId || controlId == PlaybackMuteId) {
        if (!state_.defaultSink)
            return std::nullopt;
        return volumeOrMute(*state_.defaultSink, true, controlId == PlaybackMuteId);
    }
    if (controlId == RecordingMuxId) {
        if (state_.inputs.empty())
            return std::nullopt;
        const auto items = static_cast<std::uint32_t>(state_.inputs.size());
        return Control{Control::Kind::Mux,
                       {controlId, ControlMux, ControlUniform | ControlMultiple, items},
                       nullptr,
                       false};
    }
    // Ids 0 to 2 were handled above; 3 ends here as unknown.
    if (controlId < FirstInputControlId)
        return std::nullopt;
    const PulseVolumeDevice* input = FindInput(state_, (controlId - FirstInputControlId) / 2);
    if (!input)
        return std::nullopt;
    return volumeOrMute(*input, false, controlId % 2 == 1);
}

// The span has to hold exactly the line's controls: two for the playback line with a sink, one for
// the recording line with inputs, two for an input line. Any other size is InvalidParam.
std::uint32_t PulseMixerLayout::LineControls(std::uint32_t lineId,
                                             std::span<MixerControl> controls) const
{
    std::vector<std::uint32_t> ids;
    if (lineId == PlaybackLineId) {
        if (state_.defaultSink)
            ids = {PlaybackVolumeId, PlaybackMuteId};
    } else if (lineId == RecordingLineId) {
        if (!state_.inputs.empty())
            ids = {RecordingMuxId};
    } else if (const PulseVolumeDevice* input = FindInput(state_, lineId)) {
        ids = {InputVolumeId(*input), InputMuteId(*input)};
    } else {
        return mmresult::MixerInvalidLine;
    }
    if (controls.size() != ids.size())
        return mmresult::InvalidParam;
    for (std::size_t i = 0; i < ids.size(); ++i)
        controls[i] = FindControl(ids[i])->record;
    return mmresult::NoError;
}

// A volume accepts either one uniform value or one value per device channel, and no items. A mute
// or multiplexer control needs exactly one channel and the same item count as its record, which is
// 0 for a mute and the input count for the multiplexer.
std::uint32_t PulseMixerLayout::Resolve(const ControlDetails& details, Control& control) const
{
    const std::optional<Control> found = FindControl(details.controlId);
    if (!found)
        return mmresult::MixerInvalidControl;
    control = *found;
    const bool valid =
        control.kind == Control::Kind::Volume
            ? (details.channels == 1 || details.channels == control.device->volume.channels)
                  && details.multipleItems == 0
            : details.channels == 1 && details.multipleItems == control.record.multipleItems;
    return valid ? mmresult::NoError : mmresult::InvalidParam;
}

std::uint32_t PulseMixerLayout::Values(const ControlDetails& details,
                                       std::span<std::int32_t> values) const
{
    Control control{};
    if (const std::uint32_t result = Resolve(details, control))
        return result;
    switch (control.kind) {
    case Control::Kind::Volume:
        // A uniform read reports the loudest channel.
        if (details.channels == 1)
            values[0] = MixerVolume(pa_cvolume_max(&control.device->volume));
        else
            std::ranges::copy(VolumeValues(*control.device), values.begin());
        break;
    case Control::Kind::Mute: values[0] = control.device->muted ? 1 : 0; break;
    case Control::Kind::Mux: std::ranges::copy(MuxValuesOf(state_), values.begin()); break;
    }
    return mmresult::NoError;
}

std::uint32_t PulseMixerLayout::ListTexts(const ControlDetails& details,
                                          std::span<ListText> texts) const
{
    Control control{};
    if (const std::uint32_t result = Resolve(details, control))
        return result;
    // Fills one entry per input, in mux item order, with the server index as param1 and the
    // description as the name.
    for (std::size_t item = 0; item < state_.inputs.size(); ++item) {
        texts[item].param1 = state_.inputs[item].index;
        CopyToField(state_.inputs[item].description, texts[item].name);
    }
    return mmresult::NoError;
}

std::uint32_t PulseMixerLayout::PlanWrite(const ControlDetails& details,
                                          std::span<const std::int32_t> values,
                                          std::vector<ServerChange>& changes) const
{
    using Kind = ServerChange::Kind;
    // Cleared first, so a rejected write leaves no changes behind.
    changes.clear();
    Control control{};
    if (const std::uint32_t result = Resolve(details, control))
        return result;
    switch (control.kind) {
    case Control::Kind::Volume: {
        // Every value is range-checked before any change is built.
        if (std::ranges::any_of(values, [](std::int32_t v) { return v < 0 || v > MaxVolume; }))
            return mmresult::MixerInvalidValue;
        ServerChange change{control.sink ? Kind::SinkVolume : Kind::SourceVolume,
                            control.device->name};
        change.volume.channels = control.device->volume.channels;
        for (std::uint8_t channel = 0; channel < change.volume.channels; ++channel)
            change.volume.values[channel] = ServerVolume(values[values.size() == 1 ? 0 : channel]);
        changes.push_back(change);
        break;
    }
    case Control::Kind::Mute: {
        ServerChange change{control.sink ? Kind::SinkMute : Kind::SourceMute, control.device->name};
        // Any nonzero value mutes.
        change.mute = values[0] != 0;
        changes.push_back(change);
        break;
    }
    case Control::Kind::Mux: {
        // At most one item may be set. Setting two items is rejected without planning any change.
        const auto selected = std::ranges::count_if(values, [](std::int32_t v) { return v != 0; });
        if (selected > 1)
            return mmresult::MixerInvalidValue;
        if (selected == 1) {
            const std::string& name =
                state_
                    .inputs[std::ranges::find_if(values, [](std::int32_t v) { return v != 0; })
                            - values.begin()]
                    .name;
            // The default is switched first, and then the same input is unmuted, since a new
            // ServerChange has mute false.
            changes.push_back({Kind::DefaultSource, name});
            changes.push_back({Kind::SourceMute, name});
        } else if (!state_.server.defaultSourceName.empty()) {
            // The default input may be a monitor, which has no line: it is muted all the same.
            ServerChange mute{Kind::SourceMute, state_.server.defaultSourceName};
            mute.mute = true;
            changes.push_back(mute);
        }
        break;
    }
    }
    return mmresult::NoError;
}

// Inputs are matched by server index. Inputs that came or went show up only through the recording
// line and multiplexer reports, not as per-input changes.
std::vector<MixerChange> PulseMixerLayout::ChangesBetween(const PulseMixerState& before,
                                                          const PulseMixerState& after)
{
    using Kind = Notification::Kind;
    std::vector<MixerChange> changes;
    const auto report = [&](bool changed, Kind kind, std::uint32_t id) {
        if (changed)
            changes.push_back({kind, id});
    };
    const auto line = [](const PulseVolumeDevice& device) {
        return std::tuple(device.name, device.description, device.volume.channels);
    };
    const std::optional<PulseVolumeDevice>& sinkBefore = before.defaultSink;
    const std::optional<PulseVolumeDevice>& sinkAfter = after.defaultSink;
    // A sink that appears or disappears counts as a line change. So does a change of its name,
    // description or channel count.
    report(sinkBefore.has_value() != sinkAfter.has_value()
               || (sinkBefore && line(*sinkBefore) != line(*sinkAfter)),
           Kind::LineChange, PlaybackLineId);
    // The playback volume and mute are compared only when a sink is present in both states.
    if (sinkBefore && sinkAfter) {
        report(VolumeValues(*sinkBefore) != VolumeValues(*sinkAfter), Kind::ControlChange,
               PlaybackVolumeId);
        report(sinkBefore->muted != sinkAfter->muted, Kind::ControlChange, PlaybackMuteId);
    }

    report(InputIds(before) != InputIds(after), Kind::LineChange, RecordingLineId);
    for (const PulseVolumeDevice& input : after.inputs) {
        const PulseVolumeDevice* old = FindInput(before, input.index);
        if (!old)
            continue;
        report(line(*old) != line(input), Kind::LineChange, input.index);
        report(VolumeValues(*old) != VolumeValues(input), Kind::ControlChange,
               InputVolumeId(input));
        report(old->muted != input.muted, Kind::ControlChange, InputMuteId(input));
    }
    // The multiplexer is reported whenever its items may have shifted, not only when a value
    // changed.
    report(InputIds(before) != InputIds(after) || MuxValuesOf(before) != MuxValuesOf(after),
           Kind::ControlChange, RecordingMuxId);
    return changes;
}

}  // namespace platform::mixer
