#pragma once

#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::codecs::ffmpeg {

// The texts a driver shows about itself; each within the length DriverDetails allows.
struct DriverTexts {
    const char* shortName;
    const char* longName;
    const char* copyright;
    const char* features;
};

// One driver of the codec service: a family of format tags, what it converts, and its texts.
// Records reach a driver already parsed (tag 0xFFFE read as PCM where it holds PCM).
class Driver {
public:
    Driver(DriverId id, DriverTexts texts, std::uint32_t support, std::uint32_t maxFormatSize);
    virtual ~Driver() = default;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    DriverId Id() const { return id_; }
    // Whether this FFmpeg build has what the driver needs; one that lacks it is disabled.
    virtual bool Available() const { return true; }
    std::uint32_t MaxFormatSize() const { return maxFormatSize_; }
    DriverDetails Details() const;

    // The formats it offers, in its own order.
    virtual std::vector<WaveFormat> Formats(FormatRestriction restriction) const = 0;
    // The text of a format it can convert from or to; nothing for any other record.
    virtual std::optional<std::string> FormatText(const WaveFormat& format) const = 0;
    virtual bool Converts(const WaveFormat& source, const WaveFormat& destination) const = 0;
    // Nothing when the conversion turns out impossible after all (the codec refused it).
    virtual std::unique_ptr<ConversionStream> Open(const WaveFormat& source,
                                                   const WaveFormat& destination) const = 0;
    // The format of `tag` this driver would make of `source`, or nothing.
    virtual std::optional<WaveFormat> Suggest(const WaveFormat& source,
                                              std::uint16_t tag) const = 0;
    // Why this driver does not convert `source` to `destination`, when it is the one that would
    // and can tell the user why not; nothing otherwise.
    virtual std::optional<std::string> Refusal(const WaveFormat&, const WaveFormat&) const
    {
        return std::nullopt;
    }

protected:
    virtual std::string Licensing() const;

private:
    DriverId id_;
    DriverTexts texts_;
    std::uint32_t support_;
    std::uint32_t maxFormatSize_;
};

// The available drivers, in the order of enumeration.
const std::vector<const Driver*>& EnabledDriverList();
// Any driver, enabled or not; nothing for an unknown identifier.
const Driver* FindDriver(DriverId id);

}  // namespace platform::codecs::ffmpeg
