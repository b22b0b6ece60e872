#pragma once

#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/codecs/ffmpeg/AvResources.h"
#include "platform/codecs/ffmpeg/CodecSetup.h"

namespace platform::codecs::ffmpeg {

// Interleaved 16-bit PCM to a coded format of the same rate and channel count, through an FFmpeg
// encoder. Whole frames of the encoder are consumed; the end of the stream encodes the remainder
// as a last, padded frame and drains what the encoder holds back (its delay), so that nothing of
// the input is lost.
class EncoderStream : public ConversionStream {
public:
    // Nothing when FFmpeg cannot encode the format.
    static std::unique_ptr<EncoderStream> Create(const CodecSetup& setup, const WaveFormat& coded);

    std::uint32_t OutputSize(std::uint32_t sourceBytes) const override;

protected:
    Result DoConvert(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                     bool end, Progress& progress) override;
    void DoReset() override;

private:
    EncoderStream(const CodecSetup& setup, const WaveFormat& coded);
    bool OpenCodec();
    // Samples per channel of the frames given to the encoder.
    int FrameSamples() const;
    // The most coded bytes a frame of `samples` can give.
    std::uint32_t MaxFrameOutput(int samples) const;
    // Whether the encoder has a delay, and so owes frames for the input it took.
    bool HoldsFramesBack() const;
    // The most coded bytes draining the encoder can give at any time, and now.
    std::uint32_t MaxDrainOutput() const;
    std::uint32_t DrainOutput() const;
    std::uint32_t DrainExtra() const;
    Result Encode(const std::uint8_t* pcm, int samples, std::span<std::uint8_t> destination,
                  Progress& progress);
    Result ReceivePackets(std::span<std::uint8_t> destination, Progress& progress);

    CodecSetup setup_;
    WaveFormat coded_;
    const AVCodec* codec_ = nullptr;
    CodecContextPtr context_;
    FramePtr frame_;
    PacketPtr packet_;
    // The encoder has been drained (or must start afresh) before taking more data.
    bool restart_ = false;
    // Frames given to the encoder that it has not given back coded yet (one packet each).
    int owedFrames_ = 0;
};

}  // namespace platform::codecs::ffmpeg
