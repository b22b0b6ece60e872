#pragma once

#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/codecs/ffmpeg/AvResources.h"
#include "platform/codecs/ffmpeg/CodecSetup.h"

#include <vector>

namespace platform::codecs::ffmpeg {

// Coded audio to interleaved 16-bit PCM of the same rate and channel count, through an FFmpeg
// decoder: block codecs get one whole block per packet, MPEG audio goes through FFmpeg's parser,
// which finds the frames in the byte stream (and may hold part of one between calls). A block
// that does not decode (damaged data) is skipped, as a player would.
class DecoderStream : public ConversionStream {
public:
    // Nothing when FFmpeg cannot decode the format.
    static std::unique_ptr<DecoderStream> Create(const CodecSetup& setup, const WaveFormat& coded);

    std::uint32_t OutputSize(std::uint32_t sourceBytes) const override;

protected:
    Result DoConvert(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                     bool end, Progress& progress) override;
    void DoReset() override;

private:
    DecoderStream(const CodecSetup& setup, const WaveFormat& coded);
    bool OpenCodec();
    // Bytes of one decoded sample frame.
    std::uint32_t FrameBytes() const;
    // The most PCM bytes one packet can decode to.
    std::uint32_t MaxPacketOutput() const;
    // The most PCM bytes one coded block decodes to (block codecs).
    std::uint32_t BlockOutput() const;
    // The most PCM bytes the end of the stream can still give.
    std::uint32_t MaxFlushOutput() const;
    std::uint32_t DecodeParsed(std::span<const std::uint8_t> source,
                               std::span<std::uint8_t> destination, Progress& progress);
    std::uint32_t DecodeBlocks(std::span<const std::uint8_t> source,
                               std::span<std::uint8_t> destination, bool end, Progress& progress);
    void Decode(const std::uint8_t* data, int size, std::span<std::uint8_t> destination,
                Progress& progress);
    void Flush(std::span<std::uint8_t> destination, Progress& progress);
    void ReceiveFrames(std::span<std::uint8_t> destination, Progress& progress);

    CodecSetup setup_;
    WaveFormat coded_;
    const AVCodec* codec_ = nullptr;
    CodecContextPtr context_;
    ParserPtr parser_;
    FramePtr frame_;
    PacketPtr packet_;
    // Parser input, with the zeroed tail FFmpeg's parsers may read past the data.
    std::vector<std::uint8_t> staging_;
    // The codec has reached the end of a stream (or must start afresh) before taking more data.
    bool restart_ = false;
};

}  // namespace platform::codecs::ffmpeg
