/*
 * Suggests a destination format for a source format, taking the answer of the first enabled driver
 * whose Suggest returns one.
 */
#include "platform/codecs/ffmpeg/Driver.h"

namespace platform::codecs {

Result SuggestFormat(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                     bool keepTag)
{
    const std::optional<WaveFormat> format = WaveFormat::Parse(source);
    // The destination must hold at least a header, because with `keepTag` its first two bytes are
    // read as the tag to keep.
    if (!format || destination.size() < WaveFormat::HeaderSize)
        return mmresult::InvalidParam;
    // Without a tag to keep, the suggestion is the source's PCM form.
    const std::uint16_t tag = keepTag           ? ReadLe16(destination.data())
                              : format->IsPcm() ? format->tag
                                                : tags::Pcm;
    for (const ffmpeg::Driver* driver : ffmpeg::EnabledDriverList())
        if (const std::optional<WaveFormat> suggestion = driver->Suggest(*format, tag))
            return suggestion->WriteTo(destination) ? mmresult::NoError : mmresult::InvalidParam;
    return mmresult::AcmNotPossible;
}

}  // namespace platform::codecs
