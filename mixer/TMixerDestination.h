#pragma once

#include "mixer/TMixerConnection.h"
#include "mixer/TMixerControls.h"
#include "mixer/TPointerList.h"
#include "platform/mixer/MixerService.h"

#include <cstdint>
#include <memory>

class TAudioMixer;

// One destination line of a mixer: a copy of its line record, its source lines and its controls.
class TMixerDestination {
public:
    // Reads the destination's source lines, then its controls, from the owner's open mixer.
    TMixerDestination(TAudioMixer& owner, const platform::mixer::MixerLine& line);
    TMixerDestination(const TMixerDestination&) = delete;
    TMixerDestination& operator=(const TMixerDestination&) = delete;

    TAudioMixer& Owner() const { return owner_; }
    const platform::mixer::MixerLine& Line() const { return line_; }
    const TMixerConnections& Connections() const { return connections_; }
    const TMixerControls& Controls() const { return controls_; }

private:
    TAudioMixer& owner_;
    platform::mixer::MixerLine line_;
    TMixerConnections connections_;
    TMixerControls controls_;
};

// The destinations of the open mixer, in the mixer's order; destinations the mixer cannot
// describe are left out, so positions can differ from the mixer's destination indexes.
class TMixerDestinations {
public:
    TMixerDestinations() = default;
    TMixerDestinations(const TMixerDestinations&) = delete;
    TMixerDestinations& operator=(const TMixerDestinations&) = delete;

    // Takes the destination over; returns its index.
    std::int32_t Add(std::unique_ptr<TMixerDestination> destination)
    {
        const std::int32_t index = list_.Add(destination.get());
        destination.release();
        return index;
    }
    std::int32_t Count() const { return list_.Count(); }
    // Null for an index outside 0 .. Count() - 1.
    TMixerDestination* Items(std::int32_t index) const { return list_.Items(index); }

private:
    TPointerList<TMixerDestination> list_{[](TMixerDestination* item) { delete item; }};
};
