/*
 * Derives the read size from sample rate, channels and block alignment, consulting the declared
 * data rate only for formats other than PCM and IEEE float.
 */
#include "deaudio/deReadRate.h"

#include "deaudio/TdeWaveFormat.h"
#include "platform/codecs/WaveFormatRecord.h"

#include <algorithm>

namespace {

constexpr std::int64_t MinBytesPerSecond = 1024;
constexpr std::int64_t MaxBytesPerSecond = 1 << 20;

}  // namespace

std::int64_t ReadBytesPerSecond(const TdeWaveFormat& format)
{
    namespace tags = platform::codecs::tags;
    // A block alignment of 0 counts as 1, so the rounding below still works and the result stays
    // positive.
    const std::int64_t block = std::max<std::int64_t>(1, format.BlockAlign());
    const std::int64_t rate = format.SamplesPerSec();
    const std::int64_t samplesPerSecond = rate * format.Channels();
    // No format takes more than a block per sample frame.
    const std::int64_t blockPerFrame = rate * block;
    std::int64_t second = blockPerFrame;
    if (format.FormatTag() != tags::Pcm && format.FormatTag() != tags::IeeeFloat) {
        const std::int64_t declared = format.AvgBytesPerSec();
        const bool plausible =
            declared > 0 && declared >= samplesPerSecond / 64 && declared <= blockPerFrame;
        second = plausible ? declared : samplesPerSecond / 2;
    }
    const std::int64_t bounded = std::clamp(second, MinBytesPerSecond, MaxBytesPerSecond);
    if (bounded == second)
        return second;
    // Rounds down to whole blocks but keeps at least one: block 3000 with a 500-byte second clamps
    // to 1024, rounds to 0, and returns 3000.
    return std::max(block, bounded - bounded % block);
}
