#pragma once

#include "platform/codecs/ffmpeg/CodecSetup.h"
#include "platform/codecs/ffmpeg/Driver.h"

namespace platform::codecs::ffmpeg {

// A driver of one or more coded tags, each converted to and from 16-bit integer PCM of the same
// rate and channel count through an FFmpeg decoder and encoder.
class CodecDriver : public Driver {
public:
    using Driver::Driver;

    bool Available() const override;

    std::vector<WaveFormat> Formats(FormatRestriction restriction) const override;
    std::optional<std::string> FormatText(const WaveFormat& format) const override;
    bool Converts(const WaveFormat& source, const WaveFormat& destination) const override;
    std::unique_ptr<ConversionStream> Open(const WaveFormat& source,
                                           const WaveFormat& destination) const override;
    std::optional<WaveFormat> Suggest(const WaveFormat& source, std::uint16_t tag) const override;

protected:
    virtual bool HasTag(std::uint16_t tag) const = 0;
    // Whether a record of one of its tags can be decoded, or encoded.
    virtual bool CanDecode(const WaveFormat& format) const = 0;
    virtual bool CanEncode(const WaveFormat& format) const = 0;
    // Every format it offers (decodable or encodable), in order.
    virtual std::vector<WaveFormat> OfferedFormats() const = 0;
    // The usual format of `tag` for PCM of this rate and channel count, when it can encode one.
    virtual std::optional<WaveFormat> FormatFor(std::uint16_t tag, std::uint16_t channels,
                                                std::uint32_t samplesPerSec) const = 0;
    virtual std::string Text(const WaveFormat& format) const = 0;
    // Precondition: CanDecode or CanEncode of the format.
    virtual CodecSetup Setup(const WaveFormat& format) const = 0;
};

// The rates the codecs of 8 to 48 kHz offer.
inline constexpr std::uint32_t CodecRates[] = {8000,  11025, 12000, 16000, 22050,
                                               24000, 32000, 44100, 48000};
inline constexpr std::uint32_t MinCodecRate = 8000;
inline constexpr std::uint32_t MaxCodecRate = 48000;

}  // namespace platform::codecs::ffmpeg
