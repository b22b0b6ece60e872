/*
 * Records from one sound-server source through a libpulse stream and hands the audio to a
 * CaptureSink. Start creates the stream in the requested format and registers the static callbacks
 * with this object as userdata. It then connects and blocks in the connection's WaitFor until the
 * stream is ready or has failed. Readable drains each transfer into the sink. StateChanged marks
 * readiness, reports a failure to the sink once and only after readiness, and signals the
 * connection so the wait in Start wakes. Disconnect clears both callbacks before releasing the
 * stream.
 */
#include "platform/capture/pulse/PulseCaptureDevice.h"

#include <pulse/channelmap.h>
#include <pulse/proplist.h>
#include <pulse/sample.h>

#include <vector>

namespace platform::capture {

namespace {

// How much audio one transfer from the server holds, at most: the notification worker looks for
// new audio every 20 ms.
constexpr std::uint32_t TransferMs = 20;

// Any other size maps to PA_SAMPLE_INVALID, which Accepts rejects.
pa_sample_format_t SampleFormat(std::int32_t bits)
{
    switch (bits) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    case 32: return PA_SAMPLE_S32LE;
    default: return PA_SAMPLE_INVALID;
    }
}

pa_sample_spec SampleSpecOf(const CaptureFormat& format)
{
    pa_sample_spec sampleSpec{};
    sampleSpec.format = SampleFormat(format.BitsPerSample);
    sampleSpec.rate = static_cast<std::uint32_t>(format.SamplesPerSec);
    sampleSpec.channels = static_cast<std::uint8_t>(format.Channels);
    return sampleSpec;
}

}  // namespace

PulseCaptureDevice::PulseCaptureDevice(std::shared_ptr<pulse::Connection> connection,
                                       std::string source)
    : connection_(std::move(connection)),
      source_(std::move(source))
{
}

PulseCaptureDevice::~PulseCaptureDevice()
{
    Stop();
}

bool PulseCaptureDevice::Accepts(const CaptureFormat& format)
{
    const pa_sample_spec sampleSpec = SampleSpecOf(format);
    // The channel range is checked here because SampleSpecOf narrows the count to 8 bits.
    return sampleSpec.format != PA_SAMPLE_INVALID && format.Channels >= 1 && format.Channels <= 2
           && pa_sample_spec_valid(&sampleSpec);
}

bool PulseCaptureDevice::Start(const CaptureFormat& format, CaptureSink& sink)
{
    // Releases any earlier stream before a new one is made.
    Stop();
    if (!Accepts(format) || !connection_->Alive())
        return false;
    const pa_sample_spec sampleSpec = SampleSpecOf(format);
    pa_channel_map map;
    pa_channel_map_init_extend(&map, sampleSpec.channels, PA_CHANNEL_MAP_WAVEEX);

    const pulse::Connection::Lock lock(*connection_);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
    stream_ = pa_stream_new_with_proplist(connection_->Context(), "Spectrum capture", &sampleSpec,
                                          &map, properties);
    pa_proplist_free(properties);
    if (!stream_)
        return false;
    sink_ = &sink;
    // Reset per stream, so each stream can report its own failure once.
    ready_ = failed_ = false;
    pa_stream_set_state_callback(stream_, StateChanged, this);
    pa_stream_set_read_callback(stream_, Readable, this);

    pa_buffer_attr attributes{};
    // An all-ones maxlength leaves the maximum to the server. Example for fragsize: 48000 Hz
    // 16-bit stereo for 20 ms gives 3840 bytes.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize =
        static_cast<std::uint32_t>(pa_usec_to_bytes(TransferMs * 1000, &sampleSpec));
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | (source_.empty() ? PA_STREAM_NOFLAGS : PA_STREAM_DONT_MOVE));
    if (pa_stream_connect_record(stream_, source_.empty() ? nullptr : source_.c_str(), &attributes,
                                 flags)
            < 0
        || !connection_->WaitFor([this] {
               const pa_stream_state_t state = pa_stream_get_state(stream_);
               return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
           })
        || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        Disconnect();
        return false;
    }
    return true;
}

void PulseCaptureDevice::Stop()
{
    if (!stream_)
        return;
    const pulse::Connection::Lock lock(*connection_);
    Disconnect();
}

void PulseCaptureDevice::Disconnect()
{
    if (!stream_)
        return;
    // The callbacks are cleared first, so nothing reaches sink_ once it is reset below.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    // Only a stream that is live and connected is disconnected before it is released.
    if (PA_STREAM_IS_GOOD(state) && state != PA_STREAM_UNCONNECTED)
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    sink_ = nullptr;
}

void PulseCaptureDevice::Readable(pa_stream* stream, std::size_t, void* userdata)
{
    auto* self = static_cast<PulseCaptureDevice*>(userdata);
    const void* data = nullptr;
    std::size_t size = 0;
    // One notification may cover several fragments, so the loop peeks until nothing is readable.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0) {
        // A size of 0 means the buffer is empty and there is nothing to drop.
        if (size == 0)
            break;
        if (data) {
            self->sink_->Captured(data, static_cast<std::int64_t>(size));
        } else {
            // A hole in the server's buffer: what was lost there is silence to the reader.
            const std::vector<std::uint8_t> silence(size, 0);
            self->sink_->Captured(silence.data(), static_cast<std::int64_t>(size));
        }
        pa_stream_drop(stream);
    }
}

void PulseCaptureDevice::StateChanged(pa_stream* stream, void* userdata)
{
    auto* self = static_cast<PulseCaptureDevice*>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY)
        self->ready_ = true;
    // A failure before READY is left to the wait in Start, which then returns false instead of
    // reporting it to the sink.
    if (!PA_STREAM_IS_GOOD(state) && self->ready_ && !self->failed_) {
        self->failed_ = true;
        self->sink_->DeviceFailed();
    }
    // Wakes the WaitFor in Start on every state change.
    self->connection_->Signal();
}

}  // namespace platform::capture
