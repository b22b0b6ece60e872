#include "platform/codecs/ffmpeg/PcmConverterStream.h"

#include "platform/codecs/ffmpeg/SampleLayout.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::codecs::ffmpeg {

namespace {

// 24-bit input is unpacked in pieces of this many frames.
constexpr int ScratchFrames = 4096;
// What the resampler may hold back at most, beyond the frames the rate ratio gives: its filter
// delay, in output frames, with room to spare.
constexpr std::uint64_t ResamplerSlackFrames = 4096;

AVSampleFormat SampleFormat(const WaveFormat& format)
{
    if (format.tag == tags::IeeeFloat)
        return format.bitsPerSample == 32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_DBL;
    switch (format.bitsPerSample) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    default: return AV_SAMPLE_FMT_S32;  // 24-bit samples travel as 32-bit ones
    }
}

// The speaker layout a 0xFFFE record gave, or FFmpeg's usual one for the channel count (none,
// beyond the counts of its usual layouts).
AVChannelLayout Layout(const WaveFormat& format)
{
    AVChannelLayout layout{};
    if (format.channelMask != 0 && std::popcount(format.channelMask) == format.channels)
        av_channel_layout_from_mask(&layout, format.channelMask);
    else
        av_channel_layout_default(&layout, format.channels);
    return layout;
}

std::string LayoutText(const WaveFormat& format)
{
    AVChannelLayout layout = Layout(format);
    char text[256] = {};
    av_channel_layout_describe(&layout, text, sizeof text);
    av_channel_layout_uninit(&layout);
    return text;
}

// A libswresample context from `in` to `out`, initialised; none when libswresample refuses. Its
// messages go out at `logOffset` above their own level.
SwrPtr OpenSwr(const WaveFormat& in, const WaveFormat& out, int logOffset = 0)
{
    AVChannelLayout inLayout = Layout(in);
    // As many channels are the same channels, wherever a record says they are.
    AVChannelLayout outLayout = out.channels == in.channels ? Layout(in) : Layout(out);
    SwrContext* context = nullptr;
    const int allocated = swr_alloc_set_opts2(
        &context, &outLayout, SampleFormat(out), static_cast<int>(out.samplesPerSec), &inLayout,
        SampleFormat(in), static_cast<int>(in.samplesPerSec), logOffset, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (allocated < 0)
        return nullptr;
    SwrPtr swr(context);
    if (in.samplesPerSec != out.samplesPerSec) {
        // The resampler works in floating point: with integer samples the SoX resampler would
        // add random dither, and the same input would not always give the same output.
        const bool wide = in.bitsPerSample > 24 || out.bitsPerSample > 24;
        if (av_opt_set_int(context, "resampler", SWR_ENGINE_SOXR, 0) < 0
            || av_opt_set_sample_fmt(context, "internal_sample_fmt",
                                     wide ? AV_SAMPLE_FMT_DBLP : AV_SAMPLE_FMT_FLTP, 0)
                   < 0)
            return nullptr;
    }
    // matrix[in + stride * out]: the weight of input channel `in` in output channel `out`.
    if (in.channels == 1 && out.channels == 2) {
        const double copy[2] = {1.0, 1.0};
        if (swr_set_matrix(context, copy, 1) < 0)
            return nullptr;
    } else if (in.channels == 2 && out.channels == 1) {
        const double average[2] = {0.5, 0.5};
        if (swr_set_matrix(context, average, 2) < 0)
            return nullptr;
    }
    if (swr_init(context) < 0)
        return nullptr;
    return swr;
}

// Whether libswresample mixes the channels of `in` into those of `out`. Mono and stereo always
// do (the matrices above); more channels are tried, at one rate so that no resampler is set up
// for the question. A refusal is an answer here, not an error to report, so its message stays
// below the level FFmpeg shows.
bool ChannelsMix(const WaveFormat& in, const WaveFormat& out)
{
    if (in.channels <= 2 && out.channels <= 2)
        return true;
    WaveFormat sameRate = out;
    sameRate.samplesPerSec = in.samplesPerSec;
    return OpenSwr(in, sameRate, AV_LOG_DEBUG - AV_LOG_ERROR) != nullptr;
}

std::string ChannelsWord(std::uint16_t channels)
{
    return channels == 1   ? "mono"
           : channels == 2 ? "stereo"
                           : std::to_string(channels) + " channels";
}

}  // namespace

bool PcmConverterStream::IsPcmRecord(const WaveFormat& format)
{
    const std::uint16_t bits = format.bitsPerSample;
    const bool sampleSize = format.tag == tags::Pcm
                                ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                : format.tag == tags::IeeeFloat && (bits == 32 || bits == 64);
    return sampleSize && format.channels >= 1 && format.samplesPerSec >= 1000
           && format.samplesPerSec <= 384000 && format.blockAlign == format.channels * bits / 8;
}

bool PcmConverterStream::IsConvertiblePcm(const WaveFormat& format)
{
    return IsPcmRecord(format) && format.channels <= MaxChannels;
}

bool PcmConverterStream::Converts(const WaveFormat& in, const WaveFormat& out)
{
    return IsConvertiblePcm(in) && IsConvertiblePcm(out) && (in == out || ChannelsMix(in, out));
}

std::optional<std::string> PcmConverterStream::ChannelRefusal(const WaveFormat& in,
                                                              const WaveFormat& out)
{
    if (!IsPcmRecord(in) || !IsPcmRecord(out))
        return std::nullopt;
    if (in.channels > MaxChannels || out.channels > MaxChannels) {
        const std::uint16_t most = std::max(in.channels, out.channels);
        return "The audio has " + std::to_string(most) + " channels; at most "
               + std::to_string(MaxChannels) + " can be converted.";
    }
    if (Converts(in, out))
        return std::nullopt;
    AVChannelLayout layout = Layout(in);
    const bool positioned = layout.order != AV_CHANNEL_ORDER_UNSPEC;
    av_channel_layout_uninit(&layout);
    const std::string into = " cannot be mixed to " + ChannelsWord(out.channels) + ".";
    if (!positioned)
        return "The " + std::to_string(in.channels)
               + " channels of the audio have no speaker positions, so they" + into;
    return "The channel layout of the audio, " + LayoutText(in) + "," + into;
}

std::unique_ptr<PcmConverterStream> PcmConverterStream::Create(const WaveFormat& in,
                                                               const WaveFormat& out)
{
    std::unique_ptr<PcmConverterStream> stream(new PcmConverterStream(in, out));
    if (stream->swr_ == nullptr && !(in == out))
        return nullptr;
    return stream;
}

PcmConverterStream::PcmConverterStream(const WaveFormat& in, const WaveFormat& out)
    : in_(in),
      out_(out)
{
    if (!(in_ == out_))
        Init();
}

bool PcmConverterStream::Init()
{
    restart_ = false;
    swr_ = OpenSwr(in_, out_);
    return swr_ != nullptr;
}

std::uint32_t PcmConverterStream::OutputSize(std::uint32_t sourceBytes) const
{
    const std::uint64_t frames = sourceBytes / in_.blockAlign;
    if (frames == 0)
        return 0;
    std::uint64_t outFrames = frames;
    if (in_.samplesPerSec != out_.samplesPerSec)
        outFrames = (frames * out_.samplesPerSec + in_.samplesPerSec - 1) / in_.samplesPerSec;
    if (swr_)
        outFrames += ResamplerSlackFrames;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(outFrames * out_.blockAlign, UINT32_MAX));
}

int PcmConverterStream::ConvertFrames(const std::uint8_t* in, int frames, std::uint8_t* out,
                                      int room)
{
    const std::uint8_t* input = in;
    if (in && in_.bitsPerSample == 24 && in_.tag == tags::Pcm) {
        inScratch_.resize(static_cast<std::size_t>(ScratchFrames) * in_.channels);
        Unpack24(in, inScratch_.data(), frames * in_.channels);
        input = reinterpret_cast<const std::uint8_t*>(inScratch_.data());
    }
    const bool packOutput = out_.bitsPerSample == 24 && out_.tag == tags::Pcm;
    std::uint8_t* output = out;
    if (packOutput) {
        outScratch_.resize(std::max<std::size_t>(outScratch_.size(),
                                                 static_cast<std::size_t>(room) * out_.channels));
        output = reinterpret_cast<std::uint8_t*>(outScratch_.data());
    }
    const int produced = swr_convert(swr_.get(), &output, room, in ? &input : nullptr, frames);
    if (produced > 0 && packOutput)
        Pack24(outScratch_.data(), out, produced * out_.channels);
    return produced;
}

Result PcmConverterStream::DoConvert(std::span<const std::uint8_t> source,
                                     std::span<std::uint8_t> destination, bool end,
                                     Progress& progress)
{
    const std::uint32_t inBytes = in_.blockAlign;
    const std::uint32_t outBytes = out_.blockAlign;
    const auto inFrames = static_cast<int>(source.size() / inBytes);
    const auto room = static_cast<int>(destination.size() / outBytes);
    if (!swr_) {
        const int frames = std::min(inFrames, room);
        std::memcpy(destination.data(), source.data(), static_cast<std::size_t>(frames) * inBytes);
        progress.consumed = frames * inBytes;
        progress.produced = frames * outBytes;
        return mmresult::NoError;
    }
    if (restart_ && !Init())
        return mmresult::NoMem;

    const bool unpackInput = in_.bitsPerSample == 24 && in_.tag == tags::Pcm;
    int consumed = 0;
    int produced = 0;
    while (consumed < inFrames) {
        int frames = inFrames - consumed;
        if (unpackInput)
            frames = std::min(frames, ScratchFrames);
        // Never take more than the destination can hold: the rest stays with the caller.
        while (frames > 0 && swr_get_out_samples(swr_.get(), frames) > room - produced)
            frames /= 2;
        if (frames == 0)
            break;
        const int count =
            ConvertFrames(source.data() + std::size_t(consumed) * inBytes, frames,
                          destination.data() + std::size_t(produced) * outBytes, room - produced);
        if (count < 0)
            return mmresult::Error;
        consumed += frames;
        produced += count;
    }
    if (end && consumed == inFrames && swr_get_out_samples(swr_.get(), 0) <= room - produced) {
        const int count = ConvertFrames(
            nullptr, 0, destination.data() + std::size_t(produced) * outBytes, room - produced);
        if (count < 0)
            return mmresult::Error;
        produced += count;
        restart_ = true;
    }
    progress.consumed = static_cast<std::uint32_t>(consumed) * inBytes;
    progress.produced = static_cast<std::uint32_t>(produced) * outBytes;
    return mmresult::NoError;
}

void PcmConverterStream::DoReset()
{
    if (swr_)
        restart_ = true;
}

}  // namespace platform::codecs::ffmpeg
