/*
 * Opens a conversion stream or explains why none opens. Both functions parse the two format
 * records and then ask the enabled drivers in list order. The first driver that accepts the pair,
 * or that gives a refusal, decides the answer.
 */
#include "platform/codecs/ffmpeg/Driver.h"

namespace platform::codecs {

Result OpenStream(std::unique_ptr<ConversionStream>& stream, std::span<const std::uint8_t> source,
                  std::span<const std::uint8_t> destination, std::uint32_t flags)
{
    // Any flag bit other than Query and NonRealTime is rejected before the format records are
    // parsed.
    if (flags & ~(open_flags::Query | open_flags::NonRealTime))
        return mmresult::InvalidFlag;
    const std::optional<WaveFormat> from = WaveFormat::Parse(source);
    const std::optional<WaveFormat> to = WaveFormat::Parse(destination);
    if (!from || !to)
        return mmresult::InvalidParam;
    // Every driver keeps up with real time, so NonRealTime changes nothing.
    for (const ffmpeg::Driver* driver : ffmpeg::EnabledDriverList()) {
        // List order sets priority: a later driver is only asked when every earlier one declines
        // the pair.
        if (!driver->Converts(*from, *to))
            continue;
        if (flags & open_flags::Query)
            return mmresult::NoError;
        std::unique_ptr<ConversionStream> opened = driver->Open(*from, *to);
        // A driver that accepted the pair but could not open it ends the search. No later driver
        // is tried.
        if (!opened)
            return mmresult::AcmNotPossible;
        // `stream` is only written on success, so it stays as it was on every failure path.
        stream = std::move(opened);
        return mmresult::NoError;
    }
    return mmresult::AcmNotPossible;
}

std::string RefusalReason(std::span<const std::uint8_t> source,
                          std::span<const std::uint8_t> destination)
{
    const std::optional<WaveFormat> from = WaveFormat::Parse(source);
    const std::optional<WaveFormat> to = WaveFormat::Parse(destination);
    if (!from || !to)
        return {};
    for (const ffmpeg::Driver* driver : ffmpeg::EnabledDriverList())
        if (std::optional<std::string> reason = driver->Refusal(*from, *to))
            return *reason;
    // An empty string means that no driver gave a reason, or that a record did not parse.
    return {};
}

}  // namespace platform::codecs
