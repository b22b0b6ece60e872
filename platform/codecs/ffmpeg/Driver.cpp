/*
 * Builds the details a driver reports to the codec service from its fixed texts and from its
 * virtual Licensing, Available and Formats.
 */
#include "platform/codecs/ffmpeg/Driver.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>

namespace platform::codecs::ffmpeg {

Driver::Driver(DriverId id, DriverTexts texts, std::uint32_t support, std::uint32_t maxFormatSize)
    : id_(id),
      texts_(texts),
      support_(support),
      maxFormatSize_(maxFormatSize)
{
}

DriverDetails Driver::Details() const
{
    DriverDetails details;
    details.shortName = texts_.shortName;
    details.longName = texts_.longName;
    details.copyright = texts_.copyright;
    details.licensing = Licensing().substr(0, DriverDetails::LicensingLength);
    details.features = texts_.features;
    // A driver this FFmpeg build cannot serve keeps its support flags but is marked disabled.
    details.support = support_ | (Available() ? 0 : support::Disabled);
    // Counts the distinct tags over all formats; a tag offered in several formats counts once.
    std::vector<std::uint16_t> seen;
    for (const WaveFormat& format : Formats(FormatRestriction::All))
        if (std::find(seen.begin(), seen.end(), format.tag) == seen.end())
            seen.push_back(format.tag);
    details.formatTagCount = static_cast<std::uint32_t>(seen.size());
    return details;
}

std::string Driver::Licensing() const
{
    return std::string("FFmpeg libavcodec: ") + avcodec_license();
}

}  // namespace platform::codecs::ffmpeg
