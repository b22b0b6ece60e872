/*
 * Holds the fixed set of codec drivers and answers the service's driver queries from it.
 * AllDrivers builds each driver once, on first use, in the order that sets enumeration and
 * priority. EnabledDriverList filters that list once by Available, while FindDriver searches the
 * full list, so details, format size and formats stay reachable for disabled drivers.
 */
#include "platform/codecs/ffmpeg/CodecDrivers.h"
#include "platform/codecs/ffmpeg/PcmConverterDriver.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <algorithm>

namespace platform::codecs::ffmpeg {

namespace {

const std::vector<const Driver*>& AllDrivers()
{
    // FFmpeg's notes (an encoder closed before its end was flushed, say) are no news to a user;
    // errors still reach the standard error stream.
    static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
    (void)quiet;
    static const PcmConverterDriver pcm;
    static const G711Driver g711;
    static const ImaAdpcmDriver ima;
    static const MsAdpcmDriver msAdpcm;
    static const GsmDriver gsm;
    static const MpegDriver layer3(3);
    static const MpegDriver layer2(2);
    // The pointers refer to function-local statics, which live for the rest of the program.
    static const std::vector<const Driver*> drivers = {&pcm, &g711,   &ima,   &msAdpcm,
                                                       &gsm, &layer3, &layer2};
    return drivers;
}

}  // namespace

const std::vector<const Driver*>& EnabledDriverList()
{
    // Available is evaluated once per driver, on the first call, and the list is kept from then
    // on.
    static const std::vector<const Driver*> enabled = [] {
        std::vector<const Driver*> drivers;
        for (const Driver* driver : AllDrivers())
            if (driver->Available())
                drivers.push_back(driver);
        return drivers;
    }();
    return enabled;
}

const Driver* FindDriver(DriverId id)
{
    const auto& drivers = AllDrivers();
    const auto it = std::find_if(drivers.begin(), drivers.end(),
                                 [id](const Driver* driver) { return driver->Id() == id; });
    return it == drivers.end() ? nullptr : *it;
}

}  // namespace platform::codecs::ffmpeg

namespace platform::codecs {

using ffmpeg::FindDriver;

std::vector<DriverId> EnabledDrivers()
{
    std::vector<DriverId> ids;
    for (const ffmpeg::Driver* driver : ffmpeg::EnabledDriverList())
        ids.push_back(driver->Id());
    return ids;
}

Result GetDriverDetails(DriverId driver, DriverDetails& details)
{
    const ffmpeg::Driver* const found = FindDriver(driver);
    if (!found)
        return mmresult::InvalidHandle;
    details = found->Details();
    return mmresult::NoError;
}

Result GetDriverPriority(DriverId driver, std::uint32_t& priority)
{
    const auto& enabled = ffmpeg::EnabledDriverList();
    const auto it = std::find_if(enabled.begin(), enabled.end(),
                                 [driver](const auto* d) { return d->Id() == driver; });
    // The position in the enabled list is found first, yet only an identifier unknown to every
    // driver is an error.
    if (!FindDriver(driver))
        return mmresult::InvalidHandle;
    // Priorities count from 1 in the order of enumeration; a disabled driver comes last.
    priority = static_cast<std::uint32_t>(it - enabled.begin()) + 1;
    return mmresult::NoError;
}

Result GetMaxFormatSize(DriverId driver, std::uint32_t& size)
{
    const ffmpeg::Driver* const found = FindDriver(driver);
    if (!found)
        return mmresult::InvalidHandle;
    size = found->MaxFormatSize();
    return mmresult::NoError;
}

Result EnumerateFormats(DriverId driver, FormatRestriction restriction,
                        std::vector<FormatEntry>& formats)
{
    const ffmpeg::Driver* const found = FindDriver(driver);
    if (!found)
        return mmresult::InvalidHandle;
    formats.clear();
    for (const WaveFormat& format : found->Formats(restriction))
        formats.push_back({found->FormatText(format).value_or(std::string()), format.Bytes()});
    return mmresult::NoError;
}

std::uint32_t Version()
{
    const unsigned version = avcodec_version();  // major << 16 | minor << 8 | micro
    // Repacks the version: major moves to the top byte, minor to bits 16 to 23, micro stays in the
    // low byte, and bits 8 to 15 are left zero.
    return (version >> 16 & 0xFF) << 24 | (version >> 8 & 0xFF) << 16 | (version & 0xFF);
}

}  // namespace platform::codecs
