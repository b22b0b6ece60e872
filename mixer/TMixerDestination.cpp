/*
 * Builds one destination of the mixer tree: by member order, its source lines are read first, then
 * its own controls.
 */
#include "mixer/TMixerDestination.h"

#include "mixer/TAudioMixer.h"

TMixerDestination::TMixerDestination(TAudioMixer& owner, const platform::mixer::MixerLine& line)
    : owner_(owner),
      line_(line),
      connections_(owner, line_),
      controls_(owner.Service(), owner.Handle(), line_)
{
}
