/*
 * Encodes interleaved 16-bit PCM into a coded format through an FFmpeg encoder. DoConvert feeds
 * whole frames of FrameSamples samples to Encode, which copies or deinterleaves them into a fresh
 * frame, sends it and drains the ready packets through ReceivePackets. The last partial frame goes
 * in only at the end, followed by a drain. owedFrames_ counts frames sent but not yet returned as
 * packets, and it sizes the room the drain needs. Once drained, restart_ makes the next call open
 * a new codec context.
 */
#include "platform/codecs/ffmpeg/EncoderStream.h"

#include "platform/codecs/ffmpeg/SampleLayout.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace platform::codecs::ffmpeg {

namespace {

// Sample-wise codecs (G.711) encode this many samples per frame at most.
constexpr int SampleCodecFrameSamples = 4096;

bool TakesSampleFormat(const AVCodec* codec, AVSampleFormat format)
{
    // The list ends at AV_SAMPLE_FMT_NONE; a codec with no list matches neither format here, so
    // OpenCodec fails for it.
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == format)
            return true;
    return false;
}

}  // namespace

std::unique_ptr<EncoderStream> EncoderStream::Create(const CodecSetup& setup,
                                                     const WaveFormat& coded)
{
    std::unique_ptr<EncoderStream> stream(new EncoderStream(setup, coded));
    if (!stream->codec_ || !stream->frame_ || !stream->packet_ || !stream->OpenCodec())
        return nullptr;
    return stream;
}

EncoderStream::EncoderStream(const CodecSetup& setup, const WaveFormat& coded)
    : setup_(setup),
      coded_(coded),
      codec_(avcodec_find_encoder_by_name(setup.encoder)),
      frame_(av_frame_alloc()),
      packet_(av_packet_alloc())
{
}

bool EncoderStream::OpenCodec()
{
    restart_ = false;
    // Every open starts a new context with nothing owed, so no count from the previous stream
    // carries over.
    owedFrames_ = 0;
    context_.reset(avcodec_alloc_context3(codec_));
    if (!context_)
        return false;
    // Interleaved S16 is preferred since it needs only a copy; planar S16P is deinterleaved in
    // Encode.
    if (TakesSampleFormat(codec_, AV_SAMPLE_FMT_S16))
        context_->sample_fmt = AV_SAMPLE_FMT_S16;
    else if (TakesSampleFormat(codec_, AV_SAMPLE_FMT_S16P))
        context_->sample_fmt = AV_SAMPLE_FMT_S16P;
    else
        return false;
    context_->sample_rate = static_cast<int>(coded_.samplesPerSec);
    av_channel_layout_default(&context_->ch_layout, coded_.channels);
    context_->bit_rate = setup_.bitRate;
    // The option is set on the private context before avcodec_open2, while the encoder still
    // accepts it.
    if (setup_.encoderBlockSize != 0
        && av_opt_set_int(context_->priv_data, "block_size", setup_.encoderBlockSize, 0) < 0)
        return false;
    if (avcodec_open2(context_.get(), codec_, nullptr) < 0)
        return false;
    // The encoder must write exactly the blocks the record promises.
    if (setup_.samplesPerBlock != 1
        && (context_->frame_size != setup_.samplesPerBlock
            || (setup_.blockAlign != 0 && context_->block_align != setup_.blockAlign)))
        return false;
    return true;
}

int EncoderStream::FrameSamples() const
{
    return setup_.samplesPerBlock == 1 ? SampleCodecFrameSamples : setup_.samplesPerBlock;
}

std::uint32_t EncoderStream::MaxFrameOutput(int samples) const
{
    // A sample-wise codec writes up to maxBlockBytes per sample, so 4096 samples need 4096 ×
    // maxBlockBytes; a block codec writes at most one block per frame.
    if (setup_.samplesPerBlock == 1)
        return static_cast<std::uint32_t>(samples * setup_.maxBlockBytes);
    return static_cast<std::uint32_t>(setup_.maxBlockBytes);
}

bool EncoderStream::HoldsFramesBack() const
{
    // Only a block codec that reports an initial padding is taken to owe frames at the end; the
    // others need no drain room.
    return setup_.samplesPerBlock != 1 && context_->initial_padding != 0;
}

std::uint32_t EncoderStream::MaxDrainOutput() const
{
    if (!HoldsFramesBack())
        return 0;
    // The most frames the encoder can owe: those its delay spans, those it holds back and one it
    // still analyses; then what draining adds.
    const int delayed = (context_->initial_padding + FrameSamples() - 1) / FrameSamples();
    // Example: a padding of 1105, frames of 1152 samples and 2 held frames give 1 + 2 + 1 blocks
    // plus the 3 of DrainExtra, so 7 × maxBlockBytes.
    return static_cast<std::uint32_t>((delayed + setup_.encoderHeldFrames + 1)
                                      * setup_.maxBlockBytes)
           + DrainExtra();
}

std::uint32_t EncoderStream::DrainOutput() const
{
    if (!HoldsFramesBack())
        return 0;
    // Unlike MaxDrainOutput, this counts the frames owed now, so the end of a stream asks only for
    // the room it can use.
    return static_cast<std::uint32_t>(owedFrames_ * setup_.maxBlockBytes) + DrainExtra();
}

std::uint32_t EncoderStream::DrainExtra() const
{
    // The padded last frame, and two for what the encoder still buffers.
    return static_cast<std::uint32_t>(3 * setup_.maxBlockBytes);
}

std::uint32_t EncoderStream::OutputSize(std::uint32_t sourceBytes) const
{
    const std::uint32_t sampleBytes = 2u * coded_.channels;
    // Example: 4608 bytes of stereo PCM are 1152 samples.
    const std::uint32_t samples = sourceBytes / sampleBytes;
    if (setup_.samplesPerBlock == 1)
        return samples * static_cast<std::uint32_t>(setup_.maxBlockBytes);
    const auto frameSamples = static_cast<std::uint32_t>(FrameSamples());
    // A block codec given less than one frame of samples reports 0; otherwise frames round up, so
    // 1153 samples at 1152 per frame count as 2, and the drain bound is added.
    if (samples < frameSamples)
        return 0;
    const std::uint64_t frames = (samples + frameSamples - 1) / frameSamples;
    const std::uint64_t bytes = frames * setup_.maxBlockBytes + MaxDrainOutput();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX));
}

Result EncoderStream::DoConvert(std::span<const std::uint8_t> source,
                                std::span<std::uint8_t> destination, bool end, Progress& progress)
{
    if (restart_ && !OpenCodec())
        return mmresult::NoMem;
    const std::uint32_t sampleBytes = 2u * coded_.channels;
    const int frameSamples = FrameSamples();
    auto samplesLeft = [&] {
        return static_cast<int>((source.size() - progress.consumed) / sampleBytes);
    };
    auto room = [&] { return destination.size() - progress.produced; };

    // Sample-wise codecs take any count, so only block codecs leave a remainder for later.
    const int minimum = setup_.samplesPerBlock == 1 ? 1 : frameSamples;
    // Each pass encodes one frame and stops without error when the room for its largest output is
    // missing, leaving the rest for a later call.
    while (samplesLeft() >= minimum) {
        const int samples = std::min(samplesLeft(), frameSamples);
        if (room() < MaxFrameOutput(samples))
            return mmresult::NoError;
        if (const Result result =
                Encode(source.data() + progress.consumed, samples, destination, progress);
            result != mmresult::NoError)
            return result;
    }
    // Before the end, a tail shorter than one frame stays unconsumed for the next call.
    if (!end)
        return mmresult::NoError;
    const int rest = samplesLeft();
    // The tail and the whole drain must fit together, since after the null frame the encoder takes
    // no more input; without that room nothing is consumed and the call can be repeated with more.
    if (room() < MaxFrameOutput(rest) + DrainOutput())
        return mmresult::NoError;
    if (rest > 0)
        if (const Result result =
                Encode(source.data() + progress.consumed, rest, destination, progress);
            result != mmresult::NoError)
            return result;
    // Set before draining, so the next call reopens the codec even if the drain fails.
    restart_ = true;
    if (avcodec_send_frame(context_.get(), nullptr) < 0)
        return mmresult::Error;
    return ReceivePackets(destination, progress);
}

Result EncoderStream::Encode(const std::uint8_t* pcm, int samples,
                             std::span<std::uint8_t> destination, Progress& progress)
{
    // Each frame gets a buffer of its own: the encoder may keep a reference to the last one.
    frame_->format = context_->sample_fmt;
    frame_->sample_rate = context_->sample_rate;
    frame_->nb_samples = samples;
    // Unreferencing at the end resets the frame's fields, so format, rate, count, layout and
    // buffer are set again for each frame.
    if (av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout) < 0
        || av_frame_get_buffer(frame_.get(), 0) < 0)
        return mmresult::NoMem;
    const int channels = coded_.channels;
    const auto* const interleaved = reinterpret_cast<const std::int16_t*>(pcm);
    // The sample format chosen in OpenCodec decides between a plain copy and deinterleaving.
    if (context_->sample_fmt == AV_SAMPLE_FMT_S16P)
        Deinterleave16(interleaved, reinterpret_cast<std::int16_t* const*>(frame_->extended_data),
                       channels, samples);
    else
        std::memcpy(frame_->data[0], pcm, static_cast<std::size_t>(samples) * channels * 2);
    const int sent = avcodec_send_frame(context_.get(), frame_.get());
    av_frame_unref(frame_.get());
    if (sent < 0)
        return mmresult::Error;
    // The frame counts as owed and its bytes as consumed only after the encoder has accepted it.
    ++owedFrames_;
    progress.consumed += static_cast<std::uint32_t>(samples * channels * 2);
    return ReceivePackets(destination, progress);
}

Result EncoderStream::ReceivePackets(std::span<std::uint8_t> destination, Progress& progress)
{
    for (;;) {
        const int received = avcodec_receive_packet(context_.get(), packet_.get());
        // EAGAIN means the encoder wants more input and EOF that the drain is complete; neither is
        // an error.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return mmresult::NoError;
        if (received < 0)
            return mmresult::Error;
        const auto size = static_cast<std::uint32_t>(packet_->size);
        const bool fits = destination.size() - progress.produced >= size;
        if (fits) {
            std::memcpy(destination.data() + progress.produced, packet_->data, size);
            progress.produced += size;
        }
        av_packet_unref(packet_.get());
        // Each packet settles one owed frame; the count stays at zero for packets beyond those
        // counted.
        owedFrames_ = std::max(owedFrames_ - 1, 0);
        // The room was checked before the frame went in; a packet beyond it breaks that promise.
        if (!fits)
            return mmresult::Error;
    }
}

void EncoderStream::DoReset()
{
    // The old context lives on until the next DoConvert replaces it.
    restart_ = true;
}

}  // namespace platform::codecs::ffmpeg
