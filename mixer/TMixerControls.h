#pragma once

#include "mixer/TPointerList.h"
#include "platform/mixer/MixerService.h"

#include <cstdint>
#include <vector>

// The controls of one line (destination or source) of an open mixer, read once: one block with
// all control records, listed in the mixer's order. When the mixer cannot list them the list stays
// empty. The records live as long as the object.
class TMixerControls {
public:
    TMixerControls(platform::mixer::MixerService& service, platform::mixer::MixerHandle mixer,
                   const platform::mixer::MixerLine& line);
    TMixerControls(const TMixerControls&) = delete;
    TMixerControls& operator=(const TMixerControls&) = delete;

    std::int32_t Count() const { return list_.Count(); }
    // Null for an index outside 0 .. Count() - 1.
    const platform::mixer::MixerControl* Items(std::int32_t index) const
    {
        return list_.Items(index);
    }

private:
    std::vector<platform::mixer::MixerControl> block_;
    TPointerList<const platform::mixer::MixerControl> list_;  // into block_, which frees them
};
