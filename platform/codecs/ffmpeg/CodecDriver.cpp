/*
 * Implements the driver queries of codec drivers on top of the subclass hooks. Each query first
 * asks whether the source carries one of the driver's tags. If so, the work is decoding to 16-bit
 * PCM; otherwise it is encoding PCM to the destination tag. Open assumes Converts has accepted the
 * pair.
 */
#include "platform/codecs/ffmpeg/CodecDriver.h"

#include "platform/codecs/ffmpeg/DecoderStream.h"
#include "platform/codecs/ffmpeg/EncoderStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform::codecs::ffmpeg {

bool CodecDriver::Available() const
{
    const std::vector<WaveFormat> offered = OfferedFormats();
    if (offered.empty())
        return false;
    // Only the codec names from the first offered format's setup are checked. With nothing on
    // offer, the driver counts as unavailable.
    const CodecSetup setup = Setup(offered.front());
    return avcodec_find_encoder_by_name(setup.encoder) != nullptr
           && avcodec_find_decoder_by_name(setup.decoder) != nullptr;
}

std::vector<WaveFormat> CodecDriver::Formats(FormatRestriction restriction) const
{
    std::vector<WaveFormat> formats;
    for (WaveFormat& format : OfferedFormats()) {
        // Input keeps the decodable formats, Output the encodable ones, and All every offered
        // format.
        const bool wanted = restriction == FormatRestriction::All
                            || (restriction == FormatRestriction::Input && CanDecode(format))
                            || (restriction == FormatRestriction::Output && CanEncode(format));
        if (wanted)
            formats.push_back(std::move(format));
    }
    return formats;
}

std::optional<std::string> CodecDriver::FormatText(const WaveFormat& format) const
{
    // A format of its tag that it can neither decode nor encode gets no text.
    if (!HasTag(format.tag) || !(CanDecode(format) || CanEncode(format)))
        return std::nullopt;
    return Text(format);
}

bool CodecDriver::Converts(const WaveFormat& source, const WaveFormat& destination) const
{
    // The source is checked first. When both sides carry its tags, the pair is judged as decoding,
    // and it fails because the destination is not 16-bit PCM.
    if (HasTag(source.tag))
        return CanDecode(source) && destination.IsPcm16Like(source);
    if (HasTag(destination.tag))
        return CanEncode(destination) && source.IsPcm16Like(destination);
    return false;
}

std::unique_ptr<ConversionStream> CodecDriver::Open(const WaveFormat& source,
                                                    const WaveFormat& destination) const
{
    if (HasTag(source.tag))
        return DecoderStream::Create(Setup(source), source);
    return EncoderStream::Create(Setup(destination), destination);
}

std::optional<WaveFormat> CodecDriver::Suggest(const WaveFormat& source, std::uint16_t tag) const
{
    if (HasTag(source.tag)) {
        if (tag != tags::Pcm || !CanDecode(source))
            return std::nullopt;
        // Decoding only suggests 16-bit integer PCM at the source's rate and channels; any other
        // requested tag gets nothing.
        return PcmWaveFormat(tags::Pcm, source.channels, source.samplesPerSec, 16);
    }
    if (source.IsPcm() && HasTag(tag))
        return FormatFor(tag, source.channels, source.samplesPerSec);
    return std::nullopt;
}

}  // namespace platform::codecs::ffmpeg
