#pragma once

#include "platform/system/ResultCodes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The codec service: the codecs installed for this process (drivers), the formats they offer, what
// they call a format, and conversion streams between two formats. Every operation answers with a
// platform::mmresult code (0 success, 11 invalid parameter, 512 not possible, ...), which the
// library turns into its messages.
//
// Format records are passed as byte spans holding a wave format record (the 18 bytes of a WAV
// "fmt " chunk with cbSize, then the cbSize extra bytes, little-endian); a span may be longer than
// its record (a 512-byte format buffer), never shorter.
//
// Every codec converts between its own format and 16-bit integer PCM of the same rate and channel
// count; the PCM converter makes every change of rate, sample size and channel count within and
// between integer PCM (tag 1) and IEEE float (tag 3) that libswresample can mix. Joining them is
// the caller's business.
// Records of tag 0xFFFE whose sub-format is PCM or float are read as the matching tag 1 or 3
// record.
//
// Thread: the functions may be called from any thread; a stream belongs to one thread at a time.
namespace platform::codecs {

using Result = std::uint32_t;  // a platform::mmresult code
using DriverId = std::uint32_t;

// Driver support flags.
namespace support {
inline constexpr std::uint32_t Codec = 0x00000001;      // converts between format tags
inline constexpr std::uint32_t Converter = 0x00000002;  // converts between formats of one tag
inline constexpr std::uint32_t Filter = 0x00000004;
inline constexpr std::uint32_t Hardware = 0x00000008;
inline constexpr std::uint32_t Async = 0x00000010;
inline constexpr std::uint32_t Local = 0x40000000;
inline constexpr std::uint32_t Disabled = 0x80000000;
}  // namespace support

struct DriverDetails {
    static constexpr std::size_t ShortNameLength = 32;
    static constexpr std::size_t LongNameLength = 128;
    static constexpr std::size_t CopyrightLength = 80;
    static constexpr std::size_t LicensingLength = 128;
    static constexpr std::size_t FeaturesLength = 512;

    std::string shortName;  // each text at most its length above, in characters
    std::string longName;
    std::string copyright;
    std::string licensing;
    std::string features;
    std::uint32_t support = 0;  // support:: flags
    std::uint32_t formatTagCount = 0;
    // Qt resource path of the driver's icon; empty when the driver has none (none of ours has).
    std::string icon;
};

// Which formats an enumeration or the format chooser offers: every format of a driver, those it
// accepts as the input of a conversion (it can decode them), or those it can produce.
enum class FormatRestriction { All, Input, Output };

struct FormatEntry {
    static constexpr std::size_t TextLength = 128;

    std::string text;                  // e.g. "48.000 kHz, 16 Bit, Stereo"
    std::vector<std::uint8_t> record;  // exactly 18 + cbSize bytes
};

// The enabled drivers, in a fixed order; identifiers are never 0.
std::vector<DriverId> EnabledDrivers();
// InvalidHandle for an identifier that names no driver.
Result GetDriverDetails(DriverId driver, DriverDetails& details);
Result GetDriverPriority(DriverId driver, std::uint32_t& priority);
// The largest format record the driver reads or writes, in bytes.
Result GetMaxFormatSize(DriverId driver, std::uint32_t& size);
// The driver's formats in its own order, replacing the vector's content.
Result EnumerateFormats(DriverId driver, FormatRestriction restriction,
                        std::vector<FormatEntry>& formats);

// The name of a format tag ("PCM", "MPEG Layer-3", ...); AcmNotPossible for a tag no driver knows.
Result GetFormatTagName(std::uint16_t tag, std::string& name);
// The text of one format ("128 kBit/s, 44.100 kHz, Stereo"); InvalidParam for a record that is
// cut short, AcmNotPossible for one that no driver can convert.
Result GetFormatText(std::span<const std::uint8_t> record, std::string& text);

// Suggests a format that `source` can be converted to, written over the start of `destination`
// (the bytes after the record stay as they were). With keepTag the suggestion has the tag already
// in `destination`; otherwise it is the source's PCM form. A PCM source keeps its format when PCM
// is asked for; a codec format is suggested the 16-bit PCM of its rate and channels.
Result SuggestFormat(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                     bool keepTag);

// The service's version word: major in bits 24-31, minor in 16-23, build in 0-15 (those of the
// FFmpeg codec library behind it).
std::uint32_t Version();

namespace open_flags {
inline constexpr std::uint32_t Query = 0x1;        // only tell whether the stream could be opened
inline constexpr std::uint32_t NonRealTime = 0x4;  // the stream need not keep up with real time
}  // namespace open_flags

namespace convert_flags {
inline constexpr std::uint32_t BlockAlign = 0x04;  // consume whole source blocks only
inline constexpr std::uint32_t Start = 0x10;       // the first data of a new stream
inline constexpr std::uint32_t End = 0x20;  // the last data: flush everything the codec holds back
}  // namespace convert_flags

// One conversion call's buffers and what it did with them. The buffers belong to the caller and
// must stay in place from Prepare to Unprepare.
struct StreamHeader {
    static constexpr std::uint32_t Done = 0x00010000;
    static constexpr std::uint32_t Prepared = 0x00020000;

    std::uint32_t status = 0;  // Done, Prepared
    const std::uint8_t* source = nullptr;
    std::uint32_t sourceLength = 0;      // bytes offered to the next Convert
    std::uint32_t sourceLengthUsed = 0;  // bytes the last Convert consumed
    std::uint8_t* destination = nullptr;
    std::uint32_t destinationLength = 0;
    std::uint32_t destinationLengthUsed = 0;  // bytes the last Convert produced
    // Set by Prepare: the most a later Convert may be offered, and the room it has.
    std::uint32_t preparedSourceLength = 0;
    std::uint32_t preparedDestinationLength = 0;
};

// An open conversion from one format to another. Destroying it closes it.
//
// Conversion always ends on whole blocks: a source remainder smaller than one block stays
// unconsumed (the caller offers it again with more data) until the End flag converts it as the
// last, padded block. A destination of OutputSize(sourceLength) bytes always takes everything the
// source yields; a smaller one makes the stream consume only what fits.
class ConversionStream {
public:
    virtual ~ConversionStream() = default;
    ConversionStream(const ConversionStream&) = delete;
    ConversionStream& operator=(const ConversionStream&) = delete;

    // The most output `sourceBytes` of input can yield, end-of-stream flush included; 0 when
    // `sourceBytes` is less than one source block.
    virtual std::uint32_t OutputSize(std::uint32_t sourceBytes) const = 0;

    // InvalidParam when a buffer is missing or empty, or the header is already prepared.
    Result Prepare(StreamHeader& header);
    // AcmUnprepared when the header is not prepared.
    Result Unprepare(StreamHeader& header);
    // Converts a prefix of header.source into header.destination and reports both counts.
    // AcmUnprepared for an unprepared header, InvalidParam for lengths beyond the prepared ones,
    // InvalidFlag for unknown flags.
    Result Convert(StreamHeader& header, std::uint32_t flags);
    // Forgets everything the stream holds back, as if it had just been opened.
    Result Reset();

protected:
    ConversionStream() = default;

    struct Progress {
        std::uint32_t consumed = 0;
        std::uint32_t produced = 0;
    };
    // Called once the contract of Convert holds; Start has already reset the stream.
    virtual Result DoConvert(std::span<const std::uint8_t> source,
                             std::span<std::uint8_t> destination, bool end, Progress& progress) = 0;
    virtual void DoReset() = 0;
};

// Opens a stream from `source` to `destination` (open_flags). AcmNotPossible when no driver
// converts between them, InvalidParam for a record that is cut short. With Query nothing is opened
// and `stream` is left alone.
Result OpenStream(std::unique_ptr<ConversionStream>& stream, std::span<const std::uint8_t> source,
                  std::span<const std::uint8_t> destination, std::uint32_t flags);

// Why no stream converts `source` to `destination`, in a sentence for the user, when the service
// can tell (PCM of more than 64 channels, channels it cannot mix into the destination's); empty
// otherwise.
std::string RefusalReason(std::span<const std::uint8_t> source,
                          std::span<const std::uint8_t> destination);

}  // namespace platform::codecs
