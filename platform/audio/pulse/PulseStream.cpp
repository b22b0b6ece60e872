/*
 * Builds and releases the libpulse stream that the input and output streams share, and turns
 * context errors into wave result codes. Create picks the sample format, going through a
 * MappedConversion only for a mapped request the server cannot take, checks the spec and frame
 * size, and makes the stream with a media role and the wave channel map. After a subclass's
 * connect call, WaitUntilReady blocks on the connection until StateChanged signals a ready or
 * failed state. StateChanged posts DeviceLost at most once, and only for a stream that had been
 * ready; Disconnect clears every callback before it lets go of the stream.
 */
#include "platform/audio/pulse/PulseStream.h"

#include "platform/system/ResultCodes.h"

#include <pulse/error.h>
#include <pulse/proplist.h>

namespace platform::audio {

namespace mmresult = platform::mmresult;

namespace {

// Integer PCM (tag 1) maps by width: 8 bits is unsigned and wider ones are signed little-endian.
// 32-bit float is tag 3. Anything else is PA_SAMPLE_INVALID.
pa_sample_format_t SampleFormat(const WaveFormatRecord& format)
{
    if (format.formatTag == 1) {
        switch (format.bitsPerSample) {
        case 8: return PA_SAMPLE_U8;
        case 16: return PA_SAMPLE_S16LE;
        case 24: return PA_SAMPLE_S24LE;
        case 32: return PA_SAMPLE_S32LE;
        default: return PA_SAMPLE_INVALID;
        }
    }
    if (format.formatTag == 3 && format.bitsPerSample == 32)
        return PA_SAMPLE_FLOAT32LE;
    return PA_SAMPLE_INVALID;
}

}  // namespace

PulseStream::PulseStream(std::shared_ptr<pulse::Connection> connection, WaveHandle handle,
                         NotificationWindow& window)
    : connection_(std::move(connection)),
      handle_(handle),
      window_(window)
{
}

PulseStream::~PulseStream()
{
    const pulse::Connection::Lock lock(*connection_);
    Disconnect();
}

std::uint32_t PulseStream::Create(const WaveFormatRecord& requested, bool mapped,
                                  MappedConversion::Direction direction, const char* role)
{
    WaveFormatRecord format = requested;
    // Only a mapped request the server cannot take goes to the codec service. Open may replace
    // `format` with the PCM it suggests, and its failure code is returned unchanged.
    if (mapped && SampleFormat(requested) == PA_SAMPLE_INVALID)
        if (const std::uint32_t result =
                MappedConversion::Open(requested, direction, conversion_, format);
            result != mmresult::NoError)
            return result;
    spec_.format = SampleFormat(format);
    spec_.rate = format.samplesPerSec;
    spec_.channels = static_cast<std::uint8_t>(format.channels);
    // The test uses format.channels, not the narrowed copy: 258 channels would wrap to 2 in the
    // uint8_t cast. The frame size must also match, so 2 channels of 16 bits need blockAlign 2 * 2
    // = 4.
    if (spec_.format == PA_SAMPLE_INVALID || format.channels > PA_CHANNELS_MAX
        || !pa_sample_spec_valid(&spec_)
        || format.blockAlign != format.channels * (format.bitsPerSample / 8))
        return mmresult::WaveBadFormat;
    pa_channel_map map;
    // WAVEEX gives the wave channel order for this channel count.
    pa_channel_map_init_extend(&map, spec_.channels, PA_CHANNEL_MAP_WAVEEX);

    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, role);
    // The role names both the stream and its media-role property. The property list is freed once
    // the stream has been made.
    stream_ = pa_stream_new_with_proplist(connection_->Context(), role, &spec_, &map, properties);
    pa_proplist_free(properties);
    if (!stream_)
        return LastError();
    pa_stream_set_state_callback(stream_, StateChanged, this);
    return mmresult::NoError;
}

void PulseStream::StateChanged(pa_stream* stream, void* userdata)
{
    auto* self = static_cast<PulseStream*>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // ready_ is never cleared, so lost_ is raised only for a stream that was once connected. A
    // stream that fails while connecting shows up in WaitUntilReady's result instead.
    if (state == PA_STREAM_READY)
        self->ready_ = true;
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && self->ready_
        && !self->lost_) {
        self->lost_ = true;
        self->window_.Post({Notification::Kind::DeviceLost, self->handle_, nullptr});
    }
    // Wakes the wait in WaitUntilReady, which then tests the state again.
    self->connection_->Signal();
}

std::uint32_t PulseStream::WaitUntilReady()
{
    // Stops on READY or on any state that is no longer good, such as failed or terminated.
    connection_->WaitFor([this] {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (pa_stream_get_state(stream_) == PA_STREAM_READY)
        return mmresult::NoError;
    const std::uint32_t result = LastError();
    // A failure that left no context error still returns BadDeviceID, never NoError.
    return result == mmresult::NoError ? mmresult::BadDeviceID : result;
}

pa_stream_flags_t PulseStream::PlacementFlags() const
{
    return device_.empty() ? PA_STREAM_NOFLAGS : PA_STREAM_DONT_MOVE;
}

bool PulseStream::Usable() const
{
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulseStream::Disconnect()
{
    // Returns at once when there is no stream, so a destructor run after Close has nothing left to
    // do.
    if (!stream_)
        return;
    // Callbacks are cleared first so that none of them reaches this object after the stream is
    // released.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_started_callback(stream_, nullptr, nullptr);
    // Only a connected stream in a good state is disconnected; an unconnected, failed or
    // terminated one is only unreferenced.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))
        && pa_stream_get_state(stream_) != PA_STREAM_UNCONNECTED)
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

std::uint32_t PulseStream::LastError() const
{
    // The errno belongs to the context, so it reflects that context's last failed call.
    switch (pa_context_errno(connection_->Context())) {
    case PA_OK: return mmresult::NoError;
    case PA_ERR_INVALID:
    case PA_ERR_NOTSUPPORTED: return mmresult::WaveBadFormat;
    case PA_ERR_ACCESS:
    case PA_ERR_BUSY: return mmresult::Allocated;
    case PA_ERR_NOENTITY:
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
    case PA_ERR_BADSTATE: return mmresult::BadDeviceID;
    default: return mmresult::Error;
    }
}

}  // namespace platform::audio
