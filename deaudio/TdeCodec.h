#pragma once

#include "platform/codecs/CodecService.h"

#include <cstdint>
#include <string>
#include <vector>

// What a codec can do, as flags of its driver.
enum class TCodecCapability : std::uint8_t {
    ccConvertOtherFormat,  // converts between format tags
    ccConvertSameFormat,   // converts between formats of one tag
    ccSupportsFilters,
    ccSupportsHardware,
    ccSupportsAsync,
    ccLocal,
    ccDisabled,
};

// A set of capabilities: bit n stands for the capability of value n.
class TCodecCapabilities {
public:
    TCodecCapabilities() = default;
    explicit TCodecCapabilities(std::uint8_t bits) : bits_(bits) {}
    bool Contains(TCodecCapability capability) const
    {
        return (bits_ >> static_cast<int>(capability)) & 1;
    }
    std::uint8_t Bits() const { return bits_; }

private:
    std::uint8_t bits_ = 0;
};

// One format of a codec: its display name (at most 128 characters) and its record, which lives
// as long as the codec; only its first 18 + cbSize bytes are meaningful.
struct TCodecFormat {
    std::string Name;
    const std::uint8_t* Format = nullptr;
};

// One codec (a driver of the codec service): its texts, priority, capabilities and every format
// it offers. Immutable once made.
class TdeCodec {
public:
    // Reads everything from the codec service. Raises EACMCodecError, with the step's message, a
    // line break and the service's text, when any of it fails.
    explicit TdeCodec(platform::codecs::DriverId driverID);
    TdeCodec(const TdeCodec&) = delete;
    TdeCodec& operator=(const TdeCodec&) = delete;

    platform::codecs::DriverId DriverID() const { return driverID_; }
    const std::string& ShortName() const { return shortName_; }
    const std::string& LongName() const { return longName_; }
    const std::string& Copyright() const { return copyright_; }
    const std::string& Licensing() const { return licensing_; }
    const std::string& Features() const { return features_; }
    std::uint32_t Priority() const { return priority_; }
    TCodecCapabilities Support() const { return support_; }
    // Resource path of the codec's icon; empty when it has none.
    const std::string& Icon() const { return details_.icon; }
    const platform::codecs::DriverDetails& Details() const { return details_; }
    // The largest record of this codec in bytes (at least 18), and its extra bytes.
    std::uint32_t MaxFormatSize() const { return maxFormatSize_; }
    std::uint32_t MaxExtraSize() const { return maxFormatSize_ - 18; }

    int FormatCount() const { return static_cast<int>(formats_.size()); }
    // Precondition: 0 <= index < FormatCount().
    void GetFormat(int index, TCodecFormat& entry) const;

private:
    struct FormatEntry {
        std::string name;
        std::vector<std::uint8_t> record;  // MaxFormatSize bytes
    };

    TCodecCapabilities support_;
    std::string copyright_;
    platform::codecs::DriverDetails details_;
    platform::codecs::DriverId driverID_;
    std::uint32_t priority_ = 0;
    std::string features_;
    std::vector<FormatEntry> formats_;
    std::string licensing_;
    std::string longName_;
    std::string shortName_;
    std::uint32_t maxFormatSize_ = 18;
};

// The process-wide codec list: one codec per enabled driver, in the service's order, built on
// first use. A driver whose codec cannot be made is left out without a message.
// Thread: the GUI thread.
int CodecCount();
// Precondition: 0 <= index < CodecCount(). The codec lives until the list is cleared or rebuilt.
TdeCodec& Codec(int index);
// Destroys every codec and enumerates the drivers again.
void LoadCodecs();
// Destroys every codec; the list stays (empty) until LoadCodecs.
void ClearCodecs();
