#pragma once

#include "platform/codecs/ffmpeg/CodecDriver.h"

// The codec drivers, one file each.
namespace platform::codecs::ffmpeg {

// G.711 A-law (tag 6) and u-law (tag 7): 8 bits, 1 or 2 channels, 8 to 48 kHz.
class G711Driver : public CodecDriver {
public:
    G711Driver();

protected:
    bool HasTag(std::uint16_t tag) const override;
    bool CanDecode(const WaveFormat& format) const override;
    bool CanEncode(const WaveFormat& format) const override { return CanDecode(format); }
    std::vector<WaveFormat> OfferedFormats() const override;
    std::optional<WaveFormat> FormatFor(std::uint16_t tag, std::uint16_t channels,
                                        std::uint32_t samplesPerSec) const override;
    std::string Text(const WaveFormat& format) const override;
    CodecSetup Setup(const WaveFormat& format) const override;
};

// IMA and Microsoft ADPCM: 4 bits, 1 or 2 channels, 8 to 48 kHz, in blocks that start with a
// header per channel; the usual block grows with the rate, and the samples per block lead the
// extra bytes.
class AdpcmDriver : public CodecDriver {
public:
    AdpcmDriver(std::uint16_t tag, const char* codec, int headerBytesPerChannel, DriverTexts texts,
                std::size_t extraSize);

protected:
    bool HasTag(std::uint16_t tag) const override { return tag == tag_; }
    bool CanDecode(const WaveFormat& format) const override;
    bool CanEncode(const WaveFormat& format) const override;
    std::vector<WaveFormat> OfferedFormats() const override;
    std::optional<WaveFormat> FormatFor(std::uint16_t tag, std::uint16_t channels,
                                        std::uint32_t samplesPerSec) const override;
    std::string Text(const WaveFormat& format) const override;
    CodecSetup Setup(const WaveFormat& format) const override;

    int SamplesPerBlock(std::uint16_t blockAlign, std::uint16_t channels) const;
    // What this kind of ADPCM asks of a block layout and of the extra bytes, beyond the rest.
    virtual bool DecodesLayout(const WaveFormat& format) const = 0;
    // The extra bytes of a new record, after the samples per block.
    virtual void WriteExtra(std::vector<std::uint8_t>& extra) const = 0;

private:
    std::uint16_t tag_;
    const char* codec_;
    int headerBytesPerChannel_;
    std::size_t extraSize_;
};

// IMA ADPCM (tag 0x11) in the WAV block layout: a 4-byte header per channel, then groups of
// 4 bytes of nibbles per channel.
class ImaAdpcmDriver : public AdpcmDriver {
public:
    ImaAdpcmDriver();

protected:
    bool DecodesLayout(const WaveFormat& format) const override;
    void WriteExtra(std::vector<std::uint8_t>&) const override {}
};

// Microsoft ADPCM (tag 2): a 7-byte header per channel, and the table of seven predictor
// coefficient pairs in the extra bytes.
class MsAdpcmDriver : public AdpcmDriver {
public:
    MsAdpcmDriver();

protected:
    bool DecodesLayout(const WaveFormat& format) const override;
    void WriteExtra(std::vector<std::uint8_t>& extra) const override;
};

// GSM 6.10 (tag 0x31) as WAV files hold it: 8 kHz mono, 65-byte blocks of 320 samples.
class GsmDriver : public CodecDriver {
public:
    GsmDriver();

protected:
    bool HasTag(std::uint16_t tag) const override;
    bool CanDecode(const WaveFormat& format) const override;
    bool CanEncode(const WaveFormat& format) const override { return CanDecode(format); }
    std::vector<WaveFormat> OfferedFormats() const override;
    std::optional<WaveFormat> FormatFor(std::uint16_t tag, std::uint16_t channels,
                                        std::uint32_t samplesPerSec) const override;
    std::string Text(const WaveFormat& format) const override;
    CodecSetup Setup(const WaveFormat& format) const override;
};

// MPEG audio Layer-3 (tag 0x55, encoded by LAME) or Layer-2 (tag 0x50, FFmpeg's own encoder), at
// the bit rates of the MPEG tables for 8 to 48 kHz (Layer-2: 16 to 48 kHz), mono and stereo.
// Decoding takes any bit rate of the tables (and variable-rate streams); encoding only those the
// encoder writes.
class MpegDriver : public CodecDriver {
public:
    explicit MpegDriver(int layer);

protected:
    bool HasTag(std::uint16_t tag) const override;
    bool CanDecode(const WaveFormat& format) const override;
    bool CanEncode(const WaveFormat& format) const override;
    std::vector<WaveFormat> OfferedFormats() const override;
    std::optional<WaveFormat> FormatFor(std::uint16_t tag, std::uint16_t channels,
                                        std::uint32_t samplesPerSec) const override;
    std::string Text(const WaveFormat& format) const override;
    CodecSetup Setup(const WaveFormat& format) const override;
    std::string Licensing() const override;

private:
    WaveFormat MakeFormat(std::uint16_t channels, std::uint32_t samplesPerSec,
                          std::uint32_t kbits) const;

    int layer_;
    std::uint16_t tag_;
};

}  // namespace platform::codecs::ffmpeg
