#pragma once

#include "platform/codecs/ffmpeg/Driver.h"

namespace platform::codecs::ffmpeg {

// Changes rate, sample size and channel count within and between integer PCM (tag 1) and IEEE
// float (tag 3), on libswresample.
class PcmConverterDriver : public Driver {
public:
    PcmConverterDriver();

    std::vector<WaveFormat> Formats(FormatRestriction restriction) const override;
    std::optional<std::string> FormatText(const WaveFormat& format) const override;
    bool Converts(const WaveFormat& source, const WaveFormat& destination) const override;
    std::unique_ptr<ConversionStream> Open(const WaveFormat& source,
                                           const WaveFormat& destination) const override;
    std::optional<WaveFormat> Suggest(const WaveFormat& source, std::uint16_t tag) const override;
    std::optional<std::string> Refusal(const WaveFormat& source,
                                       const WaveFormat& destination) const override;

protected:
    std::string Licensing() const override;
};

}  // namespace platform::codecs::ffmpeg
