/*
 * Converts wave format records between bytes and WaveFormat, with the little-endian helpers they
 * use. Parse turns a 0xFFFE record whose sub-format is PCM or float into a plain record, keeping
 * only its channel mask. WriteTo wraps such a record as 0xFFFE again when the mask matters for
 * more than two channels. RecordSize and WriteTo must make that same choice, through
 * KeepsSpeakerPositions. PcmWaveFormat derives block alignment and data rate for plain PCM.
 */
#include "platform/codecs/WaveFormatRecord.h"

#include <algorithm>
#include <array>

namespace platform::codecs {

namespace {

// The sub-format of a 0xFFFE record is a GUID whose first two bytes carry the plain format tag and
// whose remaining 14 bytes are this fixed suffix.
constexpr std::array<std::uint8_t, 14> SubFormatSuffix = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::size_t ExtensibleExtraSize = 22;  // valid bits, channel mask, sub-format GUID

// Extra layout: bytes 0-1 valid bits, 2-5 channel mask, 6-21 the sub-format GUID. A short extra or
// another sub-format leaves the record as 0xFFFE with its extra intact. Clearing extra also drops
// the valid-bits count.
void ReadExtensible(WaveFormat& format)
{
    if (format.extra.size() < ExtensibleExtraSize)
        return;
    const std::uint8_t* const guid = format.extra.data() + 6;
    const std::uint16_t subTag = ReadLe16(guid);
    if ((subTag != tags::Pcm && subTag != tags::IeeeFloat)
        || !std::equal(SubFormatSuffix.begin(), SubFormatSuffix.end(), guid + 2))
        return;
    format.tag = subTag;
    format.channelMask = ReadLe32(format.extra.data() + 2);
    format.extra.clear();
}

}  // namespace

std::uint16_t ReadLe16(const std::uint8_t* at)
{
    // Both bytes are promoted to int before the shift, so the high byte cannot overflow.
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t ReadLe32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16
           | std::uint32_t(at[3]) << 24;
}

void WriteLe16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void WriteLe32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::optional<WaveFormat> WaveFormat::Parse(std::span<const std::uint8_t> record)
{
    if (record.size() < HeaderSize)
        return std::nullopt;
    const std::uint8_t* const at = record.data();
    // A PCM record has no extra bytes, and its cbSize carries nothing: programs that write an
    // 18-byte PCM "fmt " chunk may leave anything there.
    const std::size_t extraSize = ReadLe16(at) == tags::Pcm ? 0 : ReadLe16(at + 16);
    if (record.size() < HeaderSize + extraSize)
        return std::nullopt;
    WaveFormat format;
    format.tag = ReadLe16(at);
    format.channels = ReadLe16(at + 2);
    format.samplesPerSec = ReadLe32(at + 4);
    format.avgBytesPerSec = ReadLe32(at + 8);
    format.blockAlign = ReadLe16(at + 12);
    format.bitsPerSample = ReadLe16(at + 14);
    format.extra.assign(at + HeaderSize, at + HeaderSize + extraSize);
    if (format.tag == tags::Extensible)
        ReadExtensible(format);
    return format;
}

bool WaveFormat::KeepsSpeakerPositions() const
{
    // A record with no mask or with one or two channels is written plain, losing the mask. A
    // non-empty extra also keeps the plain form.
    return IsPcm() && channels > 2 && channelMask != 0 && extra.empty();
}

std::size_t WaveFormat::RecordSize() const
{
    // Example: six-channel PCM with a mask gives 18 + 22 = 40 bytes; stereo PCM gives 18.
    return HeaderSize + (KeepsSpeakerPositions() ? ExtensibleExtraSize : extra.size());
}

std::vector<std::uint8_t> WaveFormat::Bytes() const
{
    std::vector<std::uint8_t> bytes(RecordSize());
    WriteTo(bytes);
    return bytes;
}

bool WaveFormat::WriteTo(std::span<std::uint8_t> destination) const
{
    if (destination.size() < RecordSize())
        return false;
    // The copy leaves the record's own extra unchanged while the extensible layout is built.
    std::vector<std::uint8_t> written = extra;
    if (KeepsSpeakerPositions()) {
        // Valid bits, channel mask, then the sub-format GUID that carries the plain tag.
        written.assign(ExtensibleExtraSize, 0);
        WriteLe16(written.data(), bitsPerSample);
        WriteLe32(written.data() + 2, channelMask);
        // The plain tag goes in the GUID's first two bytes and the fixed suffix follows, mirroring
        // what ReadExtensible accepts.
        WriteLe16(written.data() + 6, tag);
        std::copy(SubFormatSuffix.begin(), SubFormatSuffix.end(), written.begin() + 8);
    }
    std::uint8_t* const at = destination.data();
    WriteLe16(at, KeepsSpeakerPositions() ? tags::Extensible : tag);
    WriteLe16(at + 2, channels);
    WriteLe32(at + 4, samplesPerSec);
    WriteLe32(at + 8, avgBytesPerSec);
    WriteLe16(at + 12, blockAlign);
    WriteLe16(at + 14, bitsPerSample);
    // cbSize is the length of what is actually written, 22 for the extensible layout.
    WriteLe16(at + 16, static_cast<std::uint16_t>(written.size()));
    std::copy(written.begin(), written.end(), at + HeaderSize);
    return true;
}

bool WaveFormat::IsPcm16Like(const WaveFormat& other) const
{
    // Only this record must be 16-bit integer PCM whose block holds one 16-bit sample per channel
    // (stereo: 4). `other` need only match its channels and rate.
    return tag == tags::Pcm && bitsPerSample == 16 && blockAlign == 2 * channels
           && channels == other.channels && samplesPerSec == other.samplesPerSec;
}

WaveFormat PcmWaveFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t samplesPerSec,
                         std::uint16_t bitsPerSample)
{
    WaveFormat format;
    format.tag = tag;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    // Example: two channels of 16 bits give 4 bytes per block, and at 44100 Hz a data rate of
    // 176400.
    format.blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    format.avgBytesPerSec = samplesPerSec * format.blockAlign;
    format.bitsPerSample = bitsPerSample;
    return format;
}

}  // namespace platform::codecs
