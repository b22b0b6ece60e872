/*
 * Builds the source-line part of the mixer tree: each source the owner's mixer can describe
 * becomes a TMixerConnection that copies its line record and reads its controls.
 */
#include "mixer/TMixerConnection.h"

#include "mixer/TAudioMixer.h"
#include "platform/system/ResultCodes.h"

#include <memory>

TMixerConnection::TMixerConnection(TAudioMixer& owner, const platform::mixer::MixerLine& line)
    : owner_(owner),
      line_(line),
      controls_(owner.Service(), owner.Handle(), line_)
{
}

TMixerConnections::TMixerConnections(TAudioMixer& owner,
                                     const platform::mixer::MixerLine& destination)
    : owner_(owner)
{
    for (std::uint32_t source = 0; source < destination.connections; ++source) {
        platform::mixer::MixerLine line;
        if (owner.Service().GetSourceLine(owner.Handle(), destination.destination, source, line)
            == platform::mmresult::NoError) {
            // The unique_ptr holds the connection until Add has stored it, so a throwing Add frees
            // it; after that, the list's release event deletes it.
            auto connection = std::make_unique<TMixerConnection>(owner, line);
            list_.Add(connection.get());
            connection.release();
        }
    }
}
