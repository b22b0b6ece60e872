#include "platform/codecs/ffmpeg/CodecDrivers.h"
#include "platform/codecs/ffmpeg/FormatTexts.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <span>

namespace platform::codecs::ffmpeg {

namespace {

constexpr DriverTexts Layer3Texts = {
    "MPEG Layer-3", "MPEG Layer-3 (LAME encoder, FFmpeg decoder)",
    "LAME (c) the LAME project; FFmpeg (c) the FFmpeg developers",
    "Converts between 16-bit PCM and MPEG audio Layer-3 (MP3): encodes at a constant bit rate of 8 "
    "to 320 kBit/s with LAME, decodes any MPEG-1, MPEG-2 and MPEG-2.5 Layer-3 stream, mono or "
    "stereo, 8 kHz to 48 kHz."};
constexpr DriverTexts Layer2Texts = {
    "MPEG Layer-2", "MPEG Layer-2 (FFmpeg)", "Copyright (c) the FFmpeg developers",
    "Converts between 16-bit PCM and MPEG audio Layer-2 (MP2) at a constant bit rate of 8 to 384 "
    "kBit/s, mono or stereo, 16 kHz to 48 kHz."};

constexpr std::uint32_t Mpeg1Rates[] = {32000, 44100, 48000};
constexpr std::uint32_t Mpeg2Rates[] = {16000, 22050, 24000};
constexpr std::uint32_t Mpeg25Rates[] = {8000, 11025, 12000};

constexpr std::uint32_t Layer3Mpeg1Kbits[] = {32,  40,  48,  56,  64,  80,  96,
                                              112, 128, 160, 192, 224, 256, 320};
// MPEG-2 and MPEG-2.5 ("low sampling frequencies") of both layers.
constexpr std::uint32_t LowRateKbits[] = {8,  16, 24, 32,  40,  48,  56,
                                          64, 80, 96, 112, 128, 144, 160};
// LAME writes MPEG-2.5 up to 64 kBit/s; higher rates of that table only decode.
constexpr std::uint32_t Lame25MaxKbits = 64;
constexpr std::uint32_t Layer2Mpeg1MonoKbits[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192};
constexpr std::uint32_t Layer2Mpeg1StereoKbits[] = {64, 96, 112, 128, 160, 192, 224, 256, 320, 384};

constexpr std::uint16_t Layer3ExtraSize = 12;
constexpr std::uint16_t Layer2ExtraSize = 22;

enum class Version { Mpeg1, Mpeg2, Mpeg25, None };

Version VersionOf(std::uint32_t rate, int layer)
{
    auto in = [rate](std::span<const std::uint32_t> rates) {
        return std::find(rates.begin(), rates.end(), rate) != rates.end();
    };
    if (in(Mpeg1Rates))
        return Version::Mpeg1;
    if (in(Mpeg2Rates))
        return Version::Mpeg2;
    if (layer == 3 && in(Mpeg25Rates))
        return Version::Mpeg25;
    return Version::None;
}

std::span<const std::uint32_t> BitRateTable(int layer, Version version, std::uint16_t channels)
{
    if (version != Version::Mpeg1)
        return LowRateKbits;
    if (layer == 3)
        return Layer3Mpeg1Kbits;
    return channels == 1 ? std::span<const std::uint32_t>(Layer2Mpeg1MonoKbits)
                         : std::span<const std::uint32_t>(Layer2Mpeg1StereoKbits);
}

bool Encodable(int layer, Version version, std::uint32_t kbits)
{
    return !(layer == 3 && version == Version::Mpeg25 && kbits > Lame25MaxKbits);
}

int FrameSamples(int layer, Version version)
{
    return layer == 3 && version != Version::Mpeg1 ? 576 : 1152;
}

int FrameBytes(int layer, Version version, std::uint32_t kbits, std::uint32_t rate)
{
    return static_cast<int>(FrameSamples(layer, version) / 8 * kbits * 1000 / rate);
}

// The Layer-3 frames an encoder at this rate may hold back: the main data of a frame may start
// up to the bit reservoir's size (511 bytes in MPEG-1, 255 in MPEG-2 and 2.5) before its header,
// so a frame is complete only once the frames after it have taken that much data. At 8 kBit/s
// stereo and 24 kHz a frame has room for 3 bytes of data besides its header and side
// information: some 85 frames.
int Layer3HeldFrames(Version version, std::uint16_t channels, std::uint32_t kbits,
                     std::uint32_t rate)
{
    const bool mpeg1 = version == Version::Mpeg1;
    const int reservoir = mpeg1 ? 511 : 255;
    const int sideInformation = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
    const int header = 4;
    const int data = std::max(1, FrameBytes(3, version, kbits, rate) - header - sideInformation);
    return (reservoir + data - 1) / data;
}

}  // namespace

MpegDriver::MpegDriver(int layer)
    : CodecDriver(layer == 3 ? tags::MpegLayer3 : tags::MpegLayer2,
                  layer == 3 ? Layer3Texts : Layer2Texts, support::Codec,
                  WaveFormat::HeaderSize + (layer == 3 ? Layer3ExtraSize : Layer2ExtraSize)),
      layer_(layer),
      tag_(layer == 3 ? tags::MpegLayer3 : tags::MpegLayer2)
{
}

bool MpegDriver::HasTag(std::uint16_t tag) const
{
    return tag == tag_;
}

bool MpegDriver::CanDecode(const WaveFormat& format) const
{
    return format.tag == tag_ && format.channels >= 1 && format.channels <= 2
           && VersionOf(format.samplesPerSec, layer_) != Version::None;
}

bool MpegDriver::CanEncode(const WaveFormat& format) const
{
    if (!CanDecode(format) || format.avgBytesPerSec % 125 != 0)
        return false;
    // A Layer-2 record names its layer first; the encoder writes Layer-2 only.
    if (layer_ == 2 && format.extra.size() >= 2 && ReadLe16(format.extra.data()) != 2)
        return false;
    const Version version = VersionOf(format.samplesPerSec, layer_);
    const std::uint32_t kbits = format.avgBytesPerSec / 125;
    const auto table = BitRateTable(layer_, version, format.channels);
    return std::find(table.begin(), table.end(), kbits) != table.end()
           && Encodable(layer_, version, kbits);
}

WaveFormat MpegDriver::MakeFormat(std::uint16_t channels, std::uint32_t samplesPerSec,
                                  std::uint32_t kbits) const
{
    const Version version = VersionOf(samplesPerSec, layer_);
    WaveFormat format;
    format.tag = tag_;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.avgBytesPerSec = kbits * 125;
    // Frames of 44.1 kHz and its relatives vary by a padding byte, so the records say 1.
    format.blockAlign = 1;
    format.bitsPerSample = 0;
    std::uint8_t* at = nullptr;
    if (layer_ == 3) {
        format.extra.resize(Layer3ExtraSize);
        at = format.extra.data();
        WriteLe16(at, 1);      // wID: MPEG
        WriteLe32(at + 2, 2);  // fdwFlags: no padding flag
        WriteLe16(at + 6, static_cast<std::uint16_t>(FrameBytes(3, version, kbits, samplesPerSec)));
        WriteLe16(at + 8, 1);      // frames per block
        WriteLe16(at + 10, 1393);  // codec delay, as such records usually give it
    } else {
        format.extra.resize(Layer2ExtraSize);
        at = format.extra.data();
        WriteLe16(at, 2);  // layer
        WriteLe32(at + 2, kbits * 1000);
        WriteLe16(at + 6, channels == 1 ? 8 : 1);                  // single channel or stereo
        WriteLe16(at + 8, 0);                                      // mode extension
        WriteLe16(at + 10, 1);                                     // no emphasis
        WriteLe16(at + 12, version == Version::Mpeg1 ? 0x10 : 0);  // MPEG-1 identifier
        // Presentation time stamps stay 0.
    }
    return format;
}

std::vector<WaveFormat> MpegDriver::OfferedFormats() const
{
    std::vector<WaveFormat> formats;
    for (const auto& rates :
         {std::span<const std::uint32_t>(Mpeg25Rates), std::span<const std::uint32_t>(Mpeg2Rates),
          std::span<const std::uint32_t>(Mpeg1Rates)})
        for (const std::uint32_t rate : rates) {
            const Version version = VersionOf(rate, layer_);
            if (version == Version::None)
                continue;
            for (std::uint16_t channels = 1; channels <= 2; ++channels)
                for (const std::uint32_t kbits : BitRateTable(layer_, version, channels))
                    formats.push_back(MakeFormat(channels, rate, kbits));
        }
    return formats;
}

std::optional<WaveFormat> MpegDriver::FormatFor(std::uint16_t tag, std::uint16_t channels,
                                                std::uint32_t samplesPerSec) const
{
    const Version version = VersionOf(samplesPerSec, layer_);
    if (tag != tag_ || version == Version::None || channels < 1 || channels > 2)
        return std::nullopt;
    // A good everyday rate: 128 (Layer-2: 192) kBit/s for MPEG-1 stereo, halved for mono and for
    // each step down in sample rate.
    std::uint32_t kbits = layer_ == 3 ? 128 : 192;
    if (channels == 1)
        kbits /= 2;
    if (version == Version::Mpeg2)
        kbits /= 2;
    if (version == Version::Mpeg25)
        kbits /= 4;
    return MakeFormat(channels, samplesPerSec, kbits);
}

std::string MpegDriver::Text(const WaveFormat& format) const
{
    return BitRateFormatText(format);
}

CodecSetup MpegDriver::Setup(const WaveFormat& format) const
{
    const Version version = VersionOf(format.samplesPerSec, layer_);
    const std::uint32_t rate = format.samplesPerSec;
    CodecSetup setup;
    setup.encoder = layer_ == 3 ? "libmp3lame" : "mp2";
    setup.decoder = layer_ == 3 ? "mp3" : "mp2";
    setup.samplesPerBlock = FrameSamples(layer_, version);
    // The encoder writes frames of the record's rate; a decoded stream may vary its rate (and use
    // any of the table), so the decoder plans for the largest and the smallest frame. One padding
    // byte on top.
    const std::uint32_t largest =
        CanEncode(format) ? format.avgBytesPerSec / 125 : BitRateTable(layer_, version, 2).back();
    setup.maxBlockBytes = FrameBytes(layer_, version, largest, rate) + 1;
    setup.minFrameBytes =
        FrameBytes(layer_, version, BitRateTable(layer_, version, 1).front(), rate);
    setup.bitRate = std::int64_t(format.avgBytesPerSec) * 8;
    if (layer_ == 3 && CanEncode(format))
        setup.encoderHeldFrames =
            Layer3HeldFrames(version, format.channels, format.avgBytesPerSec / 125, rate);
    return setup;
}

std::string MpegDriver::Licensing() const
{
    const std::string ffmpeg = std::string("FFmpeg libavcodec: ") + avcodec_license();
    return layer_ == 3 ? "LAME: LGPL version 2 or later; " + ffmpeg : ffmpeg;
}

}  // namespace platform::codecs::ffmpeg
