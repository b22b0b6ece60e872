/*
 * Decodes coded audio into interleaved 16-bit PCM for the conversion service, one DoConvert call
 * at a time. DoConvert reopens the codec when restart_ is set. It then sends the input through
 * DecodeParsed, where there is no block size and FFmpeg's parser cuts frames from a staged copy of
 * the bytes, or through DecodeBlocks, which sends whole blocks and batches them for sample-wise
 * codecs. Both hand packets to Decode, which sends them and drains the decoded frames through
 * ReceiveFrames into the destination. At the end of a stream, Flush empties parser and decoder and
 * sets restart_, so the next call starts on a fresh codec context.
 */
#include "platform/codecs/ffmpeg/DecoderStream.h"

#include "platform/codecs/ffmpeg/SampleLayout.h"

#include <algorithm>
#include <cstring>

namespace platform::codecs::ffmpeg {

namespace {

// The most samples per channel one MPEG audio frame decodes to; it bounds the PCM output of one
// parsed packet.
constexpr int MaxMpegFrameSamples = 1152;
// Parser input is staged in pieces of this size.
constexpr std::size_t StagingBytes = 16 * 1024;
// Sample-wise codecs (G.711) decode this many samples per packet at most.
constexpr int SampleCodecPacketSamples = 4096;

}  // namespace

std::unique_ptr<DecoderStream> DecoderStream::Create(const CodecSetup& setup,
                                                     const WaveFormat& coded)
{
    // The constructor cannot fail, so every FFmpeg lookup and allocation is checked here: an
    // unknown decoder name, a failed allocation or a refused open each yield nothing.
    std::unique_ptr<DecoderStream> stream(new DecoderStream(setup, coded));
    if (!stream->codec_ || !stream->frame_ || !stream->packet_ || !stream->OpenCodec())
        return nullptr;
    return stream;
}

DecoderStream::DecoderStream(const CodecSetup& setup, const WaveFormat& coded)
    : setup_(setup),
      coded_(coded),
      codec_(avcodec_find_decoder_by_name(setup.decoder)),
      frame_(av_frame_alloc()),
      packet_(av_packet_alloc())
{
    // Only parsed streams (blockAlign 0) use staging; block codecs pass the source bytes straight
    // to the decoder.
    if (setup_.blockAlign == 0)
        staging_.assign(StagingBytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
}

bool DecoderStream::OpenCodec()
{
    // Runs on creation and again after every end of stream or reset: the parser and context are
    // replaced, not reused, so no state of the previous stream survives.
    restart_ = false;
    parser_.reset();
    context_.reset(avcodec_alloc_context3(codec_));
    if (!context_)
        return false;
    context_->sample_rate = static_cast<int>(coded_.samplesPerSec);
    av_channel_layout_default(&context_->ch_layout, coded_.channels);
    context_->block_align = coded_.blockAlign;
    context_->bits_per_coded_sample = setup_.bitsPerCodedSample;
    context_->bit_rate = setup_.bitRate;
    // S16 is only requested; a decoder may still give planar S16P, which ReceiveFrames
    // interleaves.
    context_->request_sample_fmt = AV_SAMPLE_FMT_S16;
    if (avcodec_open2(context_.get(), codec_, nullptr) < 0)
        return false;
    if (setup_.blockAlign == 0) {
        parser_.reset(av_parser_init(codec_->id));
        if (!parser_)
            return false;
    }
    return true;
}

std::uint32_t DecoderStream::FrameBytes() const
{
    return 2u * coded_.channels;
}

std::uint32_t DecoderStream::MaxPacketOutput() const
{
    // For example, stereo MPEG audio gives 1152 × 4 = 4608 bytes, stereo G.711 gives 4096 × 4 =
    // 16384, and a mono ADPCM record of 505 samples per block gives 505 × 2 = 1010.
    const int samples = setup_.blockAlign == 0        ? MaxMpegFrameSamples
                        : setup_.samplesPerBlock == 1 ? SampleCodecPacketSamples
                                                      : setup_.samplesPerBlock;
    return static_cast<std::uint32_t>(samples) * FrameBytes();
}

std::uint32_t DecoderStream::MaxFlushOutput() const
{
    // The parser may hold a frame back, and a decoder with a delay one packet more; the others
    // (ADPCM, GSM, G.711) give out everything as it goes in.
    if (parser_)
        return 2 * MaxPacketOutput();
    return (codec_->capabilities & AV_CODEC_CAP_DELAY) != 0 ? MaxPacketOutput() : 0;
}

std::uint32_t DecoderStream::OutputSize(std::uint32_t sourceBytes) const
{
    std::uint64_t bytes = 0;
    if (setup_.blockAlign == 0) {
        // The parser may still hold most of a frame from earlier calls.
        const std::uint64_t packets = (sourceBytes + setup_.maxBlockBytes) / setup_.minFrameBytes;
        bytes = packets * MaxPacketOutput();
    } else {
        if (sourceBytes < static_cast<std::uint32_t>(setup_.blockAlign))
            return 0;
        // Rounding up counts a short trailing block as a whole one: 200 bytes with blockAlign 64
        // give 4 blocks.
        const std::uint64_t blocks = (sourceBytes + setup_.blockAlign - 1) / setup_.blockAlign;
        bytes = blocks * BlockOutput();
    }
    // The flush bound is always added, since this call may be the one that ends the stream.
    bytes += MaxFlushOutput();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX));
}

std::uint32_t DecoderStream::BlockOutput() const
{
    // A block of a sample-wise codec is one sample frame.
    return setup_.samplesPerBlock == 1 ? FrameBytes() : MaxPacketOutput();
}

Result DecoderStream::DoConvert(std::span<const std::uint8_t> source,
                                std::span<std::uint8_t> destination, bool end, Progress& progress)
{
    // restart_ comes from a finished stream or from DoReset; the codec is reopened here, and a
    // failed reopen is reported as out of memory.
    if (restart_ && !OpenCodec())
        return mmresult::NoMem;
    const std::uint32_t unconsumed = setup_.blockAlign == 0
                                         ? DecodeParsed(source, destination, progress)
                                         : DecodeBlocks(source, destination, end, progress);
    // The end is flushed only when all of the input went in and the flush has room.
    if (end && unconsumed == 0 && destination.size() - progress.produced >= MaxFlushOutput())
        Flush(destination, progress);
    // Unconsumed input, or a flush that had no room, is not an error: the counts in progress show
    // it and the call can be repeated.
    return mmresult::NoError;
}

std::uint32_t DecoderStream::DecodeParsed(std::span<const std::uint8_t> source,
                                          std::span<std::uint8_t> destination, Progress& progress)
{
    const std::uint32_t roomPerPacket = MaxPacketOutput();
    // Each pass needs room for a whole packet's output, because a parsed packet is decoded at once
    // and ReceiveFrames drops any frame without room.
    while (progress.consumed < source.size()
           && destination.size() - progress.produced >= roomPerPacket) {
        const std::size_t count = std::min(StagingBytes, source.size() - progress.consumed);
        // Every pass restages from the current read position, since the parser may take fewer
        // bytes than were staged; the zeroed tail gives its reads past the data only zeros.
        std::memcpy(staging_.data(), source.data() + progress.consumed, count);
        std::memset(staging_.data() + count, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        std::uint8_t* packetData = nullptr;
        int packetSize = 0;
        const int used = av_parser_parse2(parser_.get(), context_.get(), &packetData, &packetSize,
                                          staging_.data(), static_cast<int>(count), AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        // When the parser takes no bytes and gives no packet it cannot advance, so the loop stops
        // instead of spinning.
        if (used <= 0 && packetSize == 0)
            break;
        // A negative return counts as zero bytes taken.
        progress.consumed += static_cast<std::uint32_t>(std::max(used, 0));
        if (packetSize > 0)
            Decode(packetData, packetSize, destination, progress);
    }
    // The remainder tells DoConvert whether the end may be flushed yet.
    return static_cast<std::uint32_t>(source.size() - progress.consumed);
}

std::uint32_t DecoderStream::DecodeBlocks(std::span<const std::uint8_t> source,
                                          std::span<std::uint8_t> destination, bool end,
                                          Progress& progress)
{
    const auto blockBytes = static_cast<std::uint32_t>(setup_.blockAlign);
    // Sample-wise codecs batch up to 4096 one-frame blocks into a packet; other codecs send one
    // block per packet.
    const std::uint32_t blocksPerPacket =
        setup_.samplesPerBlock == 1 ? SampleCodecPacketSamples : 1;
    auto room = [&] { return static_cast<std::uint32_t>(destination.size() - progress.produced); };
    for (;;) {
        // As many blocks as the source has, a packet holds and the destination takes.
        const std::uint32_t blocks =
            std::min({blocksPerPacket,
                      static_cast<std::uint32_t>(source.size() - progress.consumed) / blockBytes,
                      room() / BlockOutput()});
        // Zero ends the loop when the source lacks a whole block or the room for one block's
        // output. Example: stereo G.711 with blockAlign 2, 10000 source bytes and 8000 bytes of
        // room gives min(4096, 5000, 8000 / 4 = 2000) = 2000 blocks.
        if (blocks == 0)
            break;
        const std::uint8_t* const data = source.data() + progress.consumed;
        // The bytes count as consumed before decoding, so a block the decoder refuses is skipped,
        // not retried.
        progress.consumed += blocks * blockBytes;
        Decode(data, static_cast<int>(blocks * blockBytes), destination, progress);
    }
    std::uint32_t rest = static_cast<std::uint32_t>(source.size() - progress.consumed);
    // The last block of a file may be short; it is decoded for what it holds.
    if (end && rest > 0 && rest < blockBytes && room() >= BlockOutput()) {
        // A short block still needs a full block's room, as its output is bounded only by
        // BlockOutput.
        const std::uint8_t* const data = source.data() + progress.consumed;
        progress.consumed += rest;
        Decode(data, static_cast<int>(rest), destination, progress);
        rest = 0;
    }
    // A nonzero rest (part of a block, or blocks that had no room) is left unconsumed for a later
    // call.
    return rest;
}

void DecoderStream::Decode(const std::uint8_t* data, int size, std::span<std::uint8_t> destination,
                           Progress& progress)
{
    // Not reference-counted: the decoder copies the bytes into a padded buffer of its own.
    packet_->data = const_cast<std::uint8_t*>(data);
    packet_->size = size;
    const int sent = avcodec_send_packet(context_.get(), packet_.get());
    // The packet is cleared right after sending, so it never keeps pointing into the caller's
    // source.
    packet_->data = nullptr;
    packet_->size = 0;
    // A refused packet (damaged data) is dropped without error; frames are drained only after a
    // successful send.
    if (sent >= 0)
        ReceiveFrames(destination, progress);
}

void DecoderStream::Flush(std::span<std::uint8_t> destination, Progress& progress)
{
    if (parser_) {
        std::uint8_t* packetData = nullptr;
        int packetSize = 0;
        // Empty input makes the parser give out the frame it still holds.
        av_parser_parse2(parser_.get(), context_.get(), &packetData, &packetSize, nullptr, 0,
                         AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (packetSize > 0)
            Decode(packetData, packetSize, destination, progress);
    }
    // A null packet starts the decoder's drain, so its delayed frames come out; after that it
    // takes no more data until reopened, hence restart_.
    if (avcodec_send_packet(context_.get(), nullptr) >= 0)
        ReceiveFrames(destination, progress);
    restart_ = true;
}

void DecoderStream::ReceiveFrames(std::span<std::uint8_t> destination, Progress& progress)
{
    const int channels = coded_.channels;
    // Drains every frame ready now; the loop ends alike on EAGAIN, end of stream or an error.
    while (avcodec_receive_frame(context_.get(), frame_.get()) >= 0) {
        const int samples = frame_->nb_samples;
        // Interleaved S16 takes samples × channels × 2 bytes, e.g. 1152 stereo samples make 4608.
        const std::uint32_t bytes = static_cast<std::uint32_t>(samples * channels * 2);
        // Frames of another layout than the record's (a damaged or mislabelled file) are dropped.
        const bool fits = frame_->ch_layout.nb_channels == channels
                          && frame_->sample_rate == static_cast<int>(coded_.samplesPerSec)
                          && destination.size() - progress.produced >= bytes;
        // A frame without room is dropped as well, which is why each caller checks room before
        // sending.
        if (fits) {
            auto* const out =
                reinterpret_cast<std::int16_t*>(destination.data() + progress.produced);
            if (frame_->format == AV_SAMPLE_FMT_S16)
                std::memcpy(out, frame_->data[0], bytes);
            else if (frame_->format == AV_SAMPLE_FMT_S16P)
                Interleave16(reinterpret_cast<const std::int16_t* const*>(frame_->extended_data),
                             out, channels, samples);
            progress.produced += bytes;
        }
        // Unreferencing lets the next receive reuse the same frame.
        av_frame_unref(frame_.get());
    }
}

void DecoderStream::DoReset()
{
    // Reset only marks the codec; the old context stays until the next DoConvert reopens it.
    restart_ = true;
}

}  // namespace platform::codecs::ffmpeg
