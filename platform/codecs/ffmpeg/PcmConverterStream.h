#pragma once

#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/codecs/ffmpeg/AvResources.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::codecs::ffmpeg {

// Integer or float PCM to integer or float PCM of any rate, sample size and channel count, through
// libswresample with the SoX resampler (high quality) for rate changes. One channel becomes two by
// copying it, two become one by averaging them; other counts follow libswresample's default mix,
// which needs the speaker positions of the channels (a 0xFFFE record's mask, or FFmpeg's usual
// layout for the count) and refuses some layouts. Identical formats are copied as they are.
class PcmConverterStream : public ConversionStream {
public:
    // libswresample's limit.
    static constexpr std::uint16_t MaxChannels = 64;

    // Preconditions: both are PCM formats that IsConvertiblePcm accepts. Nothing when
    // libswresample refuses them.
    static std::unique_ptr<PcmConverterStream> Create(const WaveFormat& in, const WaveFormat& out);
    // Integer PCM of 8, 16, 24 or 32 bits or float PCM of 32 or 64 bits, at least one channel,
    // 1 kHz to 384 kHz, with a block alignment of one sample frame.
    static bool IsPcmRecord(const WaveFormat& format);
    // A PCM record of at most MaxChannels channels.
    static bool IsConvertiblePcm(const WaveFormat& format);
    // Whether both convert and the channels of `in` mix into those of `out`.
    static bool Converts(const WaveFormat& in, const WaveFormat& out);
    // Why `in` does not convert to `out` when the channels are the reason, in words for the
    // user; nothing otherwise.
    static std::optional<std::string> ChannelRefusal(const WaveFormat& in, const WaveFormat& out);

    std::uint32_t OutputSize(std::uint32_t sourceBytes) const override;

protected:
    Result DoConvert(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                     bool end, Progress& progress) override;
    void DoReset() override;

private:
    PcmConverterStream(const WaveFormat& in, const WaveFormat& out);
    bool Init();
    // Converts up to `frames` input frames (none at the end: the flush); the count it produced.
    int ConvertFrames(const std::uint8_t* in, int frames, std::uint8_t* out, int room);

    WaveFormat in_;
    WaveFormat out_;
    SwrPtr swr_;  // none when the formats are identical
    // 32-bit stand-ins for 24-bit samples, which libswresample has no format for.
    std::vector<std::int32_t> inScratch_;
    std::vector<std::int32_t> outScratch_;
    // The resampler has been flushed (or must start afresh) before taking more data.
    bool restart_ = false;
};

}  // namespace platform::codecs::ffmpeg
