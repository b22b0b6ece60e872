/*
 * Reads one line's controls into a block sized by the line record, then lists pointers into that
 * block.
 */
#include "mixer/TMixerControls.h"

#include "platform/system/ResultCodes.h"

TMixerControls::TMixerControls(platform::mixer::MixerService& service,
                               platform::mixer::MixerHandle mixer,
                               const platform::mixer::MixerLine& line)
    : block_(line.controls)
{
    if (service.GetLineControls(mixer, line.lineId, block_) != platform::mmresult::NoError)
        return;
    // block_ is not resized after this point, so these pointers stay valid as long as the object.
    for (const platform::mixer::MixerControl& control : block_)
        list_.Add(&control);
}
