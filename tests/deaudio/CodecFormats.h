#pragma once

#include "deaudio/TdeWaveFormat.h"
#include "platform/codecs/CodecService.h"

#include <gtest/gtest.h>

namespace testsupport {

// The format of `tag` that the codec service suggests for producing it from `pcm` (its usual
// codec format for that rate and channel count).
inline TdeWaveFormat CodecFormatFor(const TdeWaveFormat& pcm, std::uint16_t tag)
{
    TdeWaveFormat format(pcm);
    format.SetFormatTag(tag);
    EXPECT_EQ(platform::codecs::SuggestFormat({pcm.WaveFormatEx(), TdeWaveFormat::BufferSize},
                                              {format.WaveFormatEx(), TdeWaveFormat::BufferSize},
                                              true),
              platform::mmresult::NoError);
    return format;
}

}  // namespace testsupport
