/*
 * Writes 16-bit PCM as a WAV file through a WaveFileWriter bound to a FileStream created by the
 * constructor. Open writes the header and Write appends samples; both turn any result other than
 * Ok into an Exception. The destructor calls UpdateSizes so the header's sizes match the data
 * written.
 */
#include "platform/capture/WaveFileStream.h"

#include "platform/system/Exception.h"

#include <QtEndian>

namespace platform::capture {

namespace {

[[noreturn]] void Raise(WaveFileWriter::Result result)
{
    // TooLarge gets its own message; every other failure gets the generic write error.
    throw Exception(result == WaveFileWriter::Result::TooLarge ? SAudioFileTooLarge
                                                               : SErrorWritingAudioFile);
}

}  // namespace

WaveFileStream::WaveFileStream(const QString& path)
    : file_(path, FileStream::Mode::Create),
      writer_(file_)
{
}

WaveFileStream::~WaveFileStream()
{
    writer_.UpdateSizes();
}

void WaveFileStream::Open(std::int32_t samplesPerSec, std::int32_t channels)
{
    // Two bytes per sample per channel. Example: stereo gives 4, so 44100 Hz gives 176400 bytes
    // per second.
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * 2);
    // Format record in field order: tag, channels, rate, byte rate, block align, bits per sample,
    // and an extra size of 0.
    std::uint8_t record[18];
    qToLittleEndian<quint16>(1, record);  // PCM
    qToLittleEndian<quint16>(static_cast<quint16>(channels), record + 2);
    qToLittleEndian<quint32>(static_cast<quint32>(samplesPerSec), record + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(samplesPerSec) * blockAlign, record + 8);
    qToLittleEndian<quint16>(blockAlign, record + 12);
    qToLittleEndian<quint16>(16, record + 14);
    qToLittleEndian<quint16>(0, record + 16);
    const auto result = writer_.WriteHeader(record, sizeof record,
                                            static_cast<std::uint32_t>(samplesPerSec) * blockAlign);
    if (result != WaveFileWriter::Result::Ok)
        Raise(result);
}

void WaveFileStream::Write(const void* data, std::int64_t size)
{
    if (const auto result = writer_.Append(data, size); result != WaveFileWriter::Result::Ok)
        Raise(result);
}

}  // namespace platform::capture
