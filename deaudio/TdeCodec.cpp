/*
 * Reads each codec's description from the codec service once, at construction, and keeps a
 * process-wide list of codecs that is built on first use. The constructor fetches details,
 * priority, maximum record size and formats in that order, and any failing step throws, so no
 * half-filled codec is made. Every format record is copied into a buffer of the codec's maximum
 * record size, so pointers handed out by GetFormat stay valid for the codec's lifetime.
 */
#include "deaudio/TdeCodec.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deResultCheck.h"
#include "platform/system/Exception.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace codecs = platform::codecs;

namespace {

// Raising smaller maxima to this keeps MaxExtraSize from underflowing.
constexpr std::uint32_t MinFormatSize = 18;

// Flag i of the array sets bit i; for example, a driver reporting Converter and Local gives bits 1
// and 5, which is 0x22.
TCodecCapabilities CapabilitiesOf(std::uint32_t support)
{
    // In the order of TCodecCapability.
    const std::uint32_t flags[] = {codecs::support::Codec,   codecs::support::Converter,
                                   codecs::support::Filter,  codecs::support::Hardware,
                                   codecs::support::Async,   codecs::support::Local,
                                   codecs::support::Disabled};
    std::uint8_t bits = 0;
    for (int i = 0; i < 7; ++i)
        if (support & flags[i])
            bits |= std::uint8_t(1u << i);
    return TCodecCapabilities(bits);
}

std::string Cut(const std::string& text, std::size_t length)
{
    // find returns npos when there is no NUL, so the length wins; for example, "PCM\0junk" cut to
    // 32 gives "PCM".
    return text.substr(0, std::min(text.find('\0'), length));
}

}  // namespace

TdeCodec::TdeCodec(codecs::DriverId driverID) : driverID_(driverID)
{
    CheckMMResult<EACMCodecError>(codecs::GetDriverDetails(driverID, details_),
                                  SErrorRetrievingDriverDetails);
    CheckMMResult<EACMCodecError>(codecs::GetDriverPriority(driverID, priority_),
                                  SErrorRetrievingDriverPriority);
    // Capabilities and texts come from the details, so those details must be fetched first.
    support_ = CapabilitiesOf(details_.support);
    shortName_ = Cut(details_.shortName, codecs::DriverDetails::ShortNameLength);
    longName_ = Cut(details_.longName, codecs::DriverDetails::LongNameLength);
    copyright_ = Cut(details_.copyright, codecs::DriverDetails::CopyrightLength);
    licensing_ = Cut(details_.licensing, codecs::DriverDetails::LicensingLength);
    features_ = Cut(details_.features, codecs::DriverDetails::FeaturesLength);

    CheckMMResult<EACMCodecError>(codecs::GetMaxFormatSize(driverID, maxFormatSize_),
                                  SErrorRequestingFormatSize);
    maxFormatSize_ = std::max(maxFormatSize_, MinFormatSize);

    std::vector<codecs::FormatEntry> formats;
    CheckMMResult<EACMCodecError>(
        codecs::EnumerateFormats(driverID, codecs::FormatRestriction::All, formats),
        SErrorEnumeratingFormats);
    for (const codecs::FormatEntry& format : formats) {
        FormatEntry entry{Cut(format.text, codecs::FormatEntry::TextLength),
                          std::vector<std::uint8_t>(maxFormatSize_)};
        std::copy_n(format.record.begin(),
                    std::min<std::size_t>(format.record.size(), maxFormatSize_),
                    entry.record.begin());
        formats_.push_back(std::move(entry));
    }
}

void TdeCodec::GetFormat(int index, TCodecFormat& entry) const
{
    PLATFORM_ASSERT(index >= 0 && index < FormatCount());
    const FormatEntry& format = formats_[static_cast<std::size_t>(index)];
    entry.Name = format.name;
    entry.Format = format.record.data();
}

namespace {

// Absent until first used; destroyed with the library.
std::optional<std::vector<std::unique_ptr<TdeCodec>>>& CodecList()
{
    // The optional tells "never built" from "built but empty"; ClearCodecs leaves it engaged, so a
    // cleared list is not rebuilt on next use.
    static std::optional<std::vector<std::unique_ptr<TdeCodec>>> list;
    return list;
}

std::vector<std::unique_ptr<TdeCodec>>& BuiltCodecList()
{
    if (!CodecList())
        LoadCodecs();
    return *CodecList();
}

}  // namespace

int CodecCount()
{
    return static_cast<int>(BuiltCodecList().size());
}

TdeCodec& Codec(int index)
{
    auto& list = BuiltCodecList();
    PLATFORM_ASSERT(index >= 0 && index < static_cast<int>(list.size()));
    return *list[static_cast<std::size_t>(index)];
}

void LoadCodecs()
{
    // Clearing destroys the old codecs, so references earlier returned by Codec() dangle after a
    // reload.
    ClearCodecs();
    if (!CodecList())
        CodecList().emplace();
    for (const codecs::DriverId driver : codecs::EnabledDrivers()) {
        // Each driver has its own try, so one failing driver does not stop the rest from being
        // listed.
        try {
            CodecList()->push_back(std::make_unique<TdeCodec>(driver));
        } catch (const EACMError&) {
            // A driver that cannot be described is left out.
        }
    }
}

void ClearCodecs()
{
    // The optional stays engaged, so the list is not rebuilt until LoadCodecs is called.
    if (CodecList())
        CodecList()->clear();
}
