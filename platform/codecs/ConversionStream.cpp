/*
 * Runs one stream's chunked conversion through a header handshake. Prepare records the header's
 * buffer lengths, Convert passes one chunk to the subclass's DoConvert and writes back how much it
 * consumed and produced, and Unprepare clears the mark. Convert needs a prepared header, and the
 * Start flag resets the subclass state before the chunk.
 */
#include "platform/codecs/CodecService.h"

namespace platform::codecs {

namespace {

constexpr std::uint32_t KnownConvertFlags =
    convert_flags::BlockAlign | convert_flags::Start | convert_flags::End;

}  // namespace

Result ConversionStream::Prepare(StreamHeader& header)
{
    // A header that is already prepared, lacks either buffer or has an empty one is refused.
    if ((header.status & StreamHeader::Prepared) || !header.source || !header.destination
        || header.sourceLength == 0 || header.destinationLength == 0)
        return mmresult::InvalidParam;
    header.preparedSourceLength = header.sourceLength;
    header.preparedDestinationLength = header.destinationLength;
    // The status is assigned rather than OR-ed, so Done and any other bits are dropped on prepare.
    header.status = StreamHeader::Prepared;
    return mmresult::NoError;
}

Result ConversionStream::Unprepare(StreamHeader& header)
{
    if (!(header.status & StreamHeader::Prepared))
        return mmresult::AcmUnprepared;
    header.status &= ~StreamHeader::Prepared;
    return mmresult::NoError;
}

Result ConversionStream::Convert(StreamHeader& header, std::uint32_t flags)
{
    if (!(header.status & StreamHeader::Prepared))
        return mmresult::AcmUnprepared;
    // Lengths may shrink after Prepare but not grow: with 4096 prepared, 2048 passes and 8192
    // fails.
    if (header.sourceLength > header.preparedSourceLength
        || header.destinationLength > header.preparedDestinationLength)
        return mmresult::InvalidParam;
    if (flags & ~KnownConvertFlags)
        return mmresult::InvalidFlag;
    // Done is cleared and the counts zeroed first, then set from progress even when DoConvert
    // fails, so the used lengths always belong to this call.
    header.status &= ~StreamHeader::Done;
    header.sourceLengthUsed = 0;
    header.destinationLengthUsed = 0;
    if (flags & convert_flags::Start)
        DoReset();
    Progress progress;
    const Result result = DoConvert({header.source, header.sourceLength},
                                    {header.destination, header.destinationLength},
                                    (flags & convert_flags::End) != 0, progress);
    header.sourceLengthUsed = progress.consumed;
    header.destinationLengthUsed = progress.produced;
    header.status |= StreamHeader::Done;
    return result;
}

Result ConversionStream::Reset()
{
    DoReset();
    return mmresult::NoError;
}

}  // namespace platform::codecs
