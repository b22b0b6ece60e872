#pragma once

#include "mixer/TMixerControls.h"
#include "mixer/TPointerList.h"
#include "platform/mixer/MixerService.h"

#include <cstdint>

class TAudioMixer;

// One source line of a destination: a copy of its line record and its controls.
class TMixerConnection {
public:
    // Reads the line's controls from the owner's open mixer.
    TMixerConnection(TAudioMixer& owner, const platform::mixer::MixerLine& line);
    TMixerConnection(const TMixerConnection&) = delete;
    TMixerConnection& operator=(const TMixerConnection&) = delete;

    TAudioMixer& Owner() const { return owner_; }
    const platform::mixer::MixerLine& Line() const { return line_; }
    const TMixerControls& Controls() const { return controls_; }

private:
    TAudioMixer& owner_;
    platform::mixer::MixerLine line_;
    TMixerControls controls_;
};

// The source lines of one destination, in the mixer's order; sources the mixer cannot describe
// are left out, so positions can differ from the mixer's source indexes.
class TMixerConnections {
public:
    // Reads every source line of `destination` from the owner's open mixer.
    TMixerConnections(TAudioMixer& owner, const platform::mixer::MixerLine& destination);
    TMixerConnections(const TMixerConnections&) = delete;
    TMixerConnections& operator=(const TMixerConnections&) = delete;

    TAudioMixer& Owner() const { return owner_; }
    std::int32_t Count() const { return list_.Count(); }
    // Null for an index outside 0 .. Count() - 1.
    TMixerConnection* Items(std::int32_t index) const { return list_.Items(index); }

private:
    TAudioMixer& owner_;
    TPointerList<TMixerConnection> list_{[](TMixerConnection* item) { delete item; }};
};
