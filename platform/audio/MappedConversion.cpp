/*
 * Opens and drives one codec-service stream between a coded wave format and the PCM the service
 * suggests for it. Open serializes the format, gets the PCM record, opens the stream in the chosen
 * direction, sizes both buffers and prepares one header over them; the destructor unprepares it.
 * Feed, Finish and Reset all work on the bytes waiting at the start of the source buffer, and
 * Convert keeps whatever the codec left unused there.
 */
#include "platform/audio/MappedConversion.h"

#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace mmresult = platform::mmresult;

namespace {

// Source bytes converted per call: a third of a second of 48 kHz stereo PCM, many blocks of any
// codec. A player's coded source is cut smaller when its PCM would pass DestinationLimit.
constexpr std::uint32_t SourceBytes = 64 * 1024;
// For example, a codec whose PCM is 32 times its source gives 2 MiB for 64 KiB; one halving to 32
// KiB gives exactly 1 MiB, which is not above the limit.
constexpr std::uint32_t DestinationLimit = 1024 * 1024;

// The field offsets written here are the ones WaveFormatRecord::Read takes them from, and the
// extra bytes follow the fixed header.
std::vector<std::uint8_t> RecordBytes(const WaveFormatRecord& format)
{
    std::vector<std::uint8_t> bytes(codecs::WaveFormat::HeaderSize + format.extraSize);
    std::uint8_t* const at = bytes.data();
    codecs::WriteLe16(at, format.formatTag);
    codecs::WriteLe16(at + 2, format.channels);
    codecs::WriteLe32(at + 4, format.samplesPerSec);
    codecs::WriteLe32(at + 8, format.avgBytesPerSec);
    codecs::WriteLe16(at + 12, format.blockAlign);
    codecs::WriteLe16(at + 14, format.bitsPerSample);
    codecs::WriteLe16(at + 16, format.extraSize);
    if (format.extraSize > 0)
        std::memcpy(at + codecs::WaveFormat::HeaderSize, format.extra, format.extraSize);
    return bytes;
}

}  // namespace

std::uint32_t MappedConversion::Open(const WaveFormatRecord& format, Direction direction,
                                     std::unique_ptr<MappedConversion>& conversion,
                                     WaveFormatRecord& pcm)
{
    std::unique_ptr<MappedConversion> opened(new MappedConversion);
    const std::vector<std::uint8_t> coded = RecordBytes(format);
    opened->pcmRecord_.assign(codecs::WaveFormat::HeaderSize, 0);
    if (codecs::SuggestFormat(coded, opened->pcmRecord_, false) != mmresult::NoError)
        return mmresult::WaveBadFormat;
    const std::span<const std::uint8_t> pcmRecord = opened->pcmRecord_;
    const bool recording = direction == Direction::Record;
    // Recording converts from the PCM to the coded format and playing the other way, so the two
    // records swap places.
    if (codecs::OpenStream(opened->stream_, recording ? pcmRecord : coded,
                           recording ? coded : pcmRecord, 0)
        != mmresult::NoError)
        return mmresult::WaveBadFormat;
    pcm = WaveFormatRecord::Read(opened->pcmRecord_.data());
    // A zero block size would divide by zero in the recording cut below.
    if (pcm.blockAlign == 0)
        return mmresult::WaveBadFormat;

    const codecs::ConversionStream& stream = *opened->stream_;
    std::uint32_t sourceBytes = SourceBytes;
    // Recording feeds PCM, so the source is cut to whole PCM blocks: with 4-byte blocks 65536
    // stays, with 6-byte blocks it becomes 65532.
    if (recording)
        sourceBytes -= sourceBytes % pcm.blockAlign;
    else
        while (stream.OutputSize(sourceBytes) > DestinationLimit
               && stream.OutputSize(sourceBytes / 2) > 0)
            sourceBytes /= 2;
    const std::uint32_t destinationBytes = stream.OutputSize(sourceBytes);
    if (destinationBytes == 0)
        return mmresult::WaveBadFormat;
    opened->source_.resize(sourceBytes);
    opened->destination_.resize(destinationBytes);
    codecs::StreamHeader& header = opened->header_;
    header.source = opened->source_.data();
    header.sourceLength = sourceBytes;
    header.destination = opened->destination_.data();
    header.destinationLength = destinationBytes;
    if (opened->stream_->Prepare(header) != mmresult::NoError)
        return mmresult::WaveBadFormat;
    conversion = std::move(opened);
    return mmresult::NoError;
}

MappedConversion::~MappedConversion()
{
    // Open can fail before the stream exists or before Prepare succeeds; only a prepared header is
    // unprepared.
    if (stream_ && (header_.status & codecs::StreamHeader::Prepared))
        stream_->Unprepare(header_);
}

std::size_t MappedConversion::Feed(const std::uint8_t* data, std::size_t size)
{
    // Only the free room after the waiting bytes is taken: with a 65536-byte source, 65000 waiting
    // and 1000 offered, 536 are taken.
    const std::size_t take = std::min(size, source_.size() - waiting_);
    // Silence is recorded PCM, and the service suggests 16-bit PCM: zeros.
    if (data)
        std::memcpy(source_.data() + waiting_, data, take);
    else
        std::memset(source_.data() + waiting_, 0, take);
    waiting_ += take;
    Convert(codecs::convert_flags::BlockAlign);
    return take;
}

void MappedConversion::Finish()
{
    produced_ = 0;
    if (!started_)
        return;
    // The stream is over after End, so waiting_ and started_ are cleared, and the next Convert
    // carries Start again.
    Convert(codecs::convert_flags::End);
    waiting_ = 0;
    started_ = false;
}

void MappedConversion::Reset()
{
    waiting_ = 0;
    produced_ = 0;
    started_ = false;
}

void MappedConversion::Convert(std::uint32_t flags)
{
    // The first conversion since Open, Reset or Finish carries Start, so the codec begins afresh.
    if (!started_)
        flags |= codecs::convert_flags::Start;
    started_ = true;
    header_.sourceLength = static_cast<std::uint32_t>(waiting_);
    header_.destinationLength = header_.preparedDestinationLength;
    if (stream_->Convert(header_, flags) != mmresult::NoError) {
        // Data the codec refuses is dropped, so that what follows still converts.
        produced_ = 0;
        waiting_ = 0;
        return;
    }
    produced_ = header_.destinationLengthUsed;
    const std::size_t used = header_.sourceLengthUsed;
    // Unused bytes move to the front: with 1000 waiting and 768 used, 232 remain for the next
    // piece.
    std::memmove(source_.data(), source_.data() + used, waiting_ - used);
    waiting_ -= used;
    // A full source that converts to nothing would stop every later piece: drop it.
    if (waiting_ == source_.size())
        waiting_ = 0;
}

}  // namespace platform::audio
