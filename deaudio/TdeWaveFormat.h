#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

// One audio format: a wave format record (little-endian, as in a WAV file's "fmt " chunk) at the
// start of a fixed 512-byte buffer, so that codec-specific extra bytes fit without reallocation and
// the buffer can be handed unchanged to the audio and codec services.
//
// Layout: 0 FormatTag (16), 2 Channels (16), 4 SamplesPerSec (32), 8 AvgBytesPerSec (32),
// 12 BlockAlign (16), 14 BitsPerSample (16), 16 cbSize (16), 18 the cbSize extra bytes.
// No operation clears the bytes after 18 + cbSize; copying, storing and comparing all work on the
// whole 512 bytes, those included.
class TdeWaveFormat {
public:
    static constexpr int BufferSize = 512;
    static constexpr int RecordSize = 18;  // the record without its extra bytes
    static constexpr std::uint16_t MaxExtraSize = BufferSize - RecordSize;
    static constexpr std::uint16_t PCM = 1;

    // Which formats the format dialog offers.
    enum class TChooseRestriction { All, Input, Output };

    // Zeroed buffer, then Reset: 11025 Hz, 8-bit, stereo PCM.
    TdeWaveFormat();
    // A new descriptor that takes over the other's buffer (and nothing else).
    TdeWaveFormat(const TdeWaveFormat& other);
    TdeWaveFormat& operator=(const TdeWaveFormat& other);

    std::uint16_t FormatTag() const { return Get16(0); }
    void SetFormatTag(std::uint16_t value) { Set16(0, value); }
    std::uint16_t Channels() const { return Get16(2); }
    void SetChannels(std::uint16_t value) { Set16(2, value); }
    std::uint32_t SamplesPerSec() const { return Get32(4); }
    void SetSamplesPerSec(std::uint32_t value) { Set32(4, value); }
    std::uint32_t AvgBytesPerSec() const { return Get32(8); }
    void SetAvgBytesPerSec(std::uint32_t value) { Set32(8, value); }
    std::uint16_t BlockAlign() const { return Get16(12); }
    void SetBlockAlign(std::uint16_t value) { Set16(12, value); }
    std::uint16_t BitsPerSample() const { return Get16(14); }
    void SetBitsPerSample(std::uint16_t value) { Set16(14, value); }
    // cbSize, read as at most 494 (a loaded buffer may hold more). Writing more than 494 raises
    // EACMError "The wave format buffer is too small." and changes nothing.
    std::uint16_t ExtraSize() const;
    void SetExtraSize(std::uint16_t value);

    // The record, for calls that read or fill a wave format record of up to 512 bytes.
    const std::uint8_t* WaveFormatEx() const { return buffer_.data(); }
    std::uint8_t* WaveFormatEx() { return buffer_.data(); }

    TChooseRestriction ChooseRestriction() const { return chooseRestriction_; }
    void SetChooseRestriction(TChooseRestriction value) { chooseRestriction_ = value; }

    // PCM, 2 channels, 11025 Hz, 22050 bytes/s, block 2, 8 bits, no extra bytes; the rest of the
    // buffer stays as it was.
    void Reset();
    // Copy the whole 512-byte buffer; nothing else is copied.
    void Assign(const TdeWaveFormat& source);
    void AssignTo(TdeWaveFormat& dest) const { dest.Assign(*this); }
    // Byte-for-byte equality of the whole buffers.
    bool IsEqual(const TdeWaveFormat& other) const { return buffer_ == other.buffer_; }

    // The codec service's words for the format: the tag's name, ": " and the format's text
    // ("PCM: 48.000 kHz, 16 Bit, Stereo"); without the name and ": " when the service does not
    // name the tag, and empty when it does not know the format. Raises nothing.
    std::string Description() const;
    // Takes over the PCM format the codec service suggests for `source`. Raises
    // EACMConversionError with the service's text when it suggests nothing, or "Conversion not
    // possible." when `source` cannot be converted to the suggestion; this descriptor is then
    // unchanged.
    void AssignSuggestedPCM(const TdeWaveFormat& source);
    // Lets the user pick a format in the codec service's format dialog, titled `title`, starting
    // at this format and offering the formats ChooseRestriction allows. True when the user
    // confirmed: the descriptor then holds the choice; false when the user cancelled, leaving it
    // unchanged. Any other outcome raises EACMConversionError "Error selecting format." with the
    // result's text. Thread: the GUI thread; returns when the dialog is closed.
    bool ChooseFormat(const QString& title);

    // The stored form: the 512 raw bytes. Loading copies up to 512 bytes from offset 0 and keeps
    // the bytes after a shorter value as they were.
    QByteArray FormatBuffer() const;
    void SetFormatBuffer(const QByteArray& stored);

private:
    std::uint16_t Get16(int offset) const;
    std::uint32_t Get32(int offset) const;
    void Set16(int offset, std::uint16_t value);
    void Set32(int offset, std::uint32_t value);

    std::array<std::uint8_t, BufferSize> buffer_{};
    TChooseRestriction chooseRestriction_ = TChooseRestriction::All;
};
