#pragma once

#include "platform/mixer/MixerService.h"
#include "platform/mixer/pulse/PulseMixerState.h"

#include <pulse/volume.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// How the sound server appears as a mixer. The server is one mixer with two destinations:
//
// 0, playback: the default output (sink), named after it, with its volume (one value per channel,
//    the server's 0 .. 100 % as 0 .. 65535) and its mute. No sources.
// 1, recording ("Recording"): one source line per input (source) that is not a monitor, named
//    after it, each with its volume and mute; on the destination a source multiplexer with one
//    item per source line. An item reads 1 when its input is the default input and not muted.
//    Writing 1 to an item makes its input the default and unmutes it; writing 0 to every item
//    mutes the default input, so that no input records sound.
//
// Line ids: the destinations 0xFFFF0000 and 0xFFFF0001, a source line the server's index of its
// input. Control ids: playback volume 0 and mute 1, the multiplexer 2, and for the input with
// server index i its volume 4 + 2i and its mute 5 + 2i. The server counts its indexes up from 0
// as devices come, so they stay far below the 2^31 these ids have room for.
namespace platform::mixer {

inline constexpr std::uint32_t PlaybackDestination = 0;
inline constexpr std::uint32_t RecordingDestination = 1;
inline constexpr std::uint32_t PlaybackLineId = 0xFFFF0000;
inline constexpr std::uint32_t RecordingLineId = 0xFFFF0001;
inline constexpr std::uint32_t PlaybackVolumeId = 0;
inline constexpr std::uint32_t PlaybackMuteId = 1;
inline constexpr std::uint32_t RecordingMuxId = 2;
std::uint32_t InputVolumeId(const PulseVolumeDevice& input);
std::uint32_t InputMuteId(const PulseVolumeDevice& input);

// The server's volume (PA_VOLUME_NORM is 100 %) as a mixer volume 0 .. 65535, rounded to the
// nearest; above 100 % reads 65535. ServerVolume is its inverse: every mixer volume comes back
// unchanged.
std::int32_t MixerVolume(pa_volume_t volume);
pa_volume_t ServerVolume(std::int32_t volume);

// One change a control write makes on the server, addressed by the device's name.
struct ServerChange {
    enum class Kind { SinkVolume, SinkMute, SourceVolume, SourceMute, DefaultSource };
    Kind kind;
    std::string device;
    pa_cvolume volume{};  // SinkVolume, SourceVolume
    bool mute = false;    // SinkMute, SourceMute

    bool operator==(const ServerChange& other) const;
};

// One change of the mixer, as reported to a notification window.
struct MixerChange {
    Notification::Kind kind;
    std::uint32_t id;

    bool operator==(const MixerChange&) const = default;
};

// The mixer's answers for one state of the server. The service's contract checks have been made.
class PulseMixerLayout {
public:
    explicit PulseMixerLayout(const PulseMixerState& state) : state_(state) {}

    void Caps(MixerCaps& caps) const;
    std::uint32_t DestinationLine(std::uint32_t destination, MixerLine& line) const;
    std::uint32_t SourceLine(std::uint32_t destination, std::uint32_t source,
                             MixerLine& line) const;
    std::uint32_t LineControls(std::uint32_t lineId, std::span<MixerControl> controls) const;
    std::uint32_t Values(const ControlDetails& details, std::span<std::int32_t> values) const;
    std::uint32_t ListTexts(const ControlDetails& details, std::span<ListText> texts) const;
    // The changes that write `values`, in the order they are to be made.
    std::uint32_t PlanWrite(const ControlDetails& details, std::span<const std::int32_t> values,
                            std::vector<ServerChange>& changes) const;

    // What changed for the mixer between two states of the server: line changes for a renamed
    // or replaced playback device, for inputs that came or went (the recording destination) and
    // for a renamed input; control changes for every volume, mute and multiplexer whose values
    // differ.
    static std::vector<MixerChange> ChangesBetween(const PulseMixerState& before,
                                                   const PulseMixerState& after);

private:
    struct Control;
    std::optional<Control> FindControl(std::uint32_t controlId) const;
    // The control the details name, checked against them.
    std::uint32_t Resolve(const ControlDetails& details, Control& control) const;

    const PulseMixerState& state_;
};

}  // namespace platform::mixer
