/*
 * Asks the codec service about conversions between two descriptors, handing it each descriptor's
 * full 512-byte buffer as its wave format record.
 */
#include "deaudio/deCodecQueries.h"

#include "deaudio/TdeWaveFormat.h"
#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deResultCheck.h"
#include "platform/codecs/CodecService.h"

namespace codecs = platform::codecs;

bool CanConvert(const TdeWaveFormat& source, const TdeWaveFormat& dest, bool realTime)
{
    // The query flag makes OpenStream only test the pair; NonRealTime is added when the conversion
    // need not keep pace.
    const std::uint32_t flags =
        codecs::open_flags::Query | (realTime ? 0 : codecs::open_flags::NonRealTime);
    // An empty holder for the out-parameter; only the result code is used.
    std::unique_ptr<codecs::ConversionStream> none;
    return codecs::OpenStream(none, {source.WaveFormatEx(), TdeWaveFormat::BufferSize},
                              {dest.WaveFormatEx(), TdeWaveFormat::BufferSize}, flags)
           == platform::mmresult::NoError;
}

void SuggestFormatOfTag(const TdeWaveFormat& source, TdeWaveFormat& destination)
{
    CheckMMResult<EACMConversionError>(
        codecs::SuggestFormat({source.WaveFormatEx(), TdeWaveFormat::BufferSize},
                              {destination.WaveFormatEx(), TdeWaveFormat::BufferSize}, true));
}

void RaiseConversionNotPossible(const TdeWaveFormat& source, const TdeWaveFormat& dest)
{
    const std::string reason =
        codecs::RefusalReason({source.WaveFormatEx(), TdeWaveFormat::BufferSize},
                              {dest.WaveFormatEx(), TdeWaveFormat::BufferSize});
    // An empty reason gives the bare text; otherwise the reason follows a newline.
    if (reason.empty())
        throw EACMConversionError(SConversionNotPossible);
    throw EACMConversionError(std::string(SConversionNotPossible) + "\n" + reason);
}
