/*
 * Implements the descriptor over its little-endian buffer: field accessors read and write fixed
 * offsets through Get16, Get32, Set16 and Set32. The codec-facing operations hand the whole buffer
 * to the codec service, working on a copy and taking the result over only once the call has
 * succeeded.
 */
#include "deaudio/TdeWaveFormat.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deCodecQueries.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deResultCheck.h"
#include "platform/codecs/CodecService.h"
#include "platform/codecs/FormatChooser.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

TdeWaveFormat::TdeWaveFormat()
{
    Reset();
}

// Copies only the buffer; chooseRestriction_ keeps its default All, and operator= likewise leaves
// the target's restriction as it was.
TdeWaveFormat::TdeWaveFormat(const TdeWaveFormat& other) : buffer_(other.buffer_) {}

TdeWaveFormat& TdeWaveFormat::operator=(const TdeWaveFormat& other)
{
    Assign(other);
    return *this;
}

std::uint16_t TdeWaveFormat::ExtraSize() const
{
    // A loaded cbSize of 600 reads as 494, so 18 plus the extra size never passes the 512-byte
    // buffer.
    return std::min(Get16(16), MaxExtraSize);
}

void TdeWaveFormat::SetExtraSize(std::uint16_t value)
{
    if (value > MaxExtraSize)
        throw EACMError(SWaveFormatBufferTooSmall);
    Set16(16, value);
}

void TdeWaveFormat::Reset()
{
    SetFormatTag(PCM);
    SetChannels(2);
    SetSamplesPerSec(11025);
    // 22050 is 11025 samples per second times the block alignment of 2.
    SetAvgBytesPerSec(22050);
    SetBlockAlign(2);
    SetBitsPerSample(8);
    SetExtraSize(0);
}

void TdeWaveFormat::Assign(const TdeWaveFormat& source)
{
    buffer_ = source.buffer_;
}

std::string TdeWaveFormat::Description() const
{
    std::string name;
    const std::string prefix =
        platform::codecs::GetFormatTagName(FormatTag(), name) == platform::mmresult::NoError
            ? name + ": "
            : std::string();
    std::string text;
    // If the format text fails, the result is empty even when the tag was named.
    if (platform::codecs::GetFormatText({buffer_.data(), BufferSize}, text)
        != platform::mmresult::NoError)
        return {};
    return prefix + text;
}

void TdeWaveFormat::AssignSuggestedPCM(const TdeWaveFormat& source)
{
    // Works on a copy that keeps the source's extra bytes. Setting the tag to PCM first is what
    // makes SuggestFormatOfTag ask for a PCM format, and any throw leaves this descriptor
    // untouched.
    TdeWaveFormat suggestion(source);
    suggestion.SetFormatTag(PCM);
    SuggestFormatOfTag(source, suggestion);
    if (!CanConvert(source, suggestion, false))
        RaiseConversionNotPossible(source, suggestion);
    Assign(suggestion);
}

bool TdeWaveFormat::ChooseFormat(const QString& title)
{
    // The dialog edits a copy, so a cancel or an error leaves buffer_ as it was.
    std::array<std::uint8_t, BufferSize> working = buffer_;
    const auto restriction = chooseRestriction_ == TChooseRestriction::Input
                                 ? platform::codecs::FormatRestriction::Input
                             : chooseRestriction_ == TChooseRestriction::Output
                                 ? platform::codecs::FormatRestriction::Output
                                 : platform::codecs::FormatRestriction::All;
    const platform::codecs::Result result =
        platform::codecs::ChooseFormat(title, working, restriction);
    if (result == platform::mmresult::AcmCancelled)
        return false;
    CheckMMResult<EACMConversionError>(result, SErrorSelectingFormat);
    // The dialog was given the whole buffer, so the chosen record fits it.
    PLATFORM_ASSERT(RecordSize + qFromLittleEndian<quint16>(working.data() + 16) <= BufferSize);
    buffer_ = working;
    return true;
}

QByteArray TdeWaveFormat::FormatBuffer() const
{
    return QByteArray(reinterpret_cast<const char*>(buffer_.data()), BufferSize);
}

void TdeWaveFormat::SetFormatBuffer(const QByteArray& stored)
{
    // A 20-byte value replaces bytes 0 to 19 only; anything past 512 bytes is dropped.
    const auto count = std::min<qsizetype>(stored.size(), BufferSize);
    std::memcpy(buffer_.data(), stored.constData(), static_cast<std::size_t>(count));
}

std::uint16_t TdeWaveFormat::Get16(int offset) const
{
    return qFromLittleEndian<quint16>(buffer_.data() + offset);
}

std::uint32_t TdeWaveFormat::Get32(int offset) const
{
    return qFromLittleEndian<quint32>(buffer_.data() + offset);
}

void TdeWaveFormat::Set16(int offset, std::uint16_t value)
{
    qToLittleEndian<quint16>(value, buffer_.data() + offset);
}

void TdeWaveFormat::Set32(int offset, std::uint32_t value)
{
    qToLittleEndian<quint32>(value, buffer_.data() + offset);
}
