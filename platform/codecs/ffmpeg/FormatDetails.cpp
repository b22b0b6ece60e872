/*
 * Answers the codec service's two naming queries: a tag's name comes from the fixed table in
 * TagName, and a record's text comes from the first enabled driver that recognizes the parsed
 * record.
 */
#include "platform/codecs/ffmpeg/Driver.h"
#include "platform/codecs/ffmpeg/FormatTexts.h"

namespace platform::codecs {

Result GetFormatTagName(std::uint16_t tag, std::string& name)
{
    const std::optional<std::string> known = ffmpeg::TagName(tag);
    if (!known)
        return mmresult::AcmNotPossible;
    name = *known;
    return mmresult::NoError;
}

Result GetFormatText(std::span<const std::uint8_t> record, std::string& text)
{
    const std::optional<WaveFormat> format = WaveFormat::Parse(record);
    if (!format)
        return mmresult::InvalidParam;
    // Drivers are asked in list order, so an earlier driver's text wins; text stays untouched when
    // none answers.
    for (const ffmpeg::Driver* driver : ffmpeg::EnabledDriverList())
        if (std::optional<std::string> found = driver->FormatText(*format)) {
            text = std::move(*found);
            return mmresult::NoError;
        }
    return mmresult::AcmNotPossible;
}

}  // namespace platform::codecs
