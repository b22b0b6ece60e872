#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::codecs {

// Format tags the codec service knows by name.
namespace tags {
inline constexpr std::uint16_t Pcm = 0x0001;
inline constexpr std::uint16_t MsAdpcm = 0x0002;
inline constexpr std::uint16_t IeeeFloat = 0x0003;
inline constexpr std::uint16_t ALaw = 0x0006;
inline constexpr std::uint16_t MuLaw = 0x0007;
inline constexpr std::uint16_t ImaAdpcm = 0x0011;
inline constexpr std::uint16_t Gsm610 = 0x0031;
inline constexpr std::uint16_t MpegLayer2 = 0x0050;
inline constexpr std::uint16_t MpegLayer3 = 0x0055;
inline constexpr std::uint16_t Extensible = 0xFFFE;
}  // namespace tags

// A wave format record as the codec service reads it: the 18 bytes of a WAV file's "fmt " chunk
// with cbSize (little-endian), followed by cbSize extra bytes.
struct WaveFormat {
    static constexpr std::size_t HeaderSize = 18;

    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::uint8_t> extra;  // the cbSize extra bytes
    // For a record read from tag 0xFFFE: the speaker positions of its channels (0: none given).
    std::uint32_t channelMask = 0;

    // Nothing when the span is shorter than 18 bytes or than 18 + cbSize. A PCM (tag 1) record
    // has no extra bytes whatever its cbSize says. A record of tag 0xFFFE whose sub-format is PCM
    // or IEEE float comes back as the matching tag 1 or 3 record (same rate, channels and
    // container size, no extra bytes), so that files of other programs convert like any other PCM
    // file; other 0xFFFE records come back unchanged.
    static std::optional<WaveFormat> Parse(std::span<const std::uint8_t> record);

    std::size_t RecordSize() const;
    // The record's bytes. A PCM or float record read from tag 0xFFFE with the speaker positions
    // of more than two channels is written as such a 0xFFFE record again: a plain record cannot
    // say where more than two channels are.
    std::vector<std::uint8_t> Bytes() const;
    // Writes the record (RecordSize() bytes) to the start of the span and leaves the bytes after it
    // as they were; false, writing nothing, when it does not fit.
    bool WriteTo(std::span<std::uint8_t> destination) const;

    bool IsPcm() const { return tag == tags::Pcm || tag == tags::IeeeFloat; }
    // Integer PCM of 16 bits with the given rate and channel count: the one side every codec has.
    bool IsPcm16Like(const WaveFormat& other) const;

    bool operator==(const WaveFormat&) const = default;

private:
    bool KeepsSpeakerPositions() const;
};

// Integer (tag 1) or float (tag 3) PCM with block alignment and data rate filled in.
WaveFormat PcmWaveFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t samplesPerSec,
                         std::uint16_t bitsPerSample);

std::uint16_t ReadLe16(const std::uint8_t* at);
std::uint32_t ReadLe32(const std::uint8_t* at);
void WriteLe16(std::uint8_t* at, std::uint16_t value);
void WriteLe32(std::uint8_t* at, std::uint32_t value);

}  // namespace platform::codecs
