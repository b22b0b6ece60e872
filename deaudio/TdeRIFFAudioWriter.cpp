#include "deaudio/TdeRIFFAudioWriter.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deRiff.h"
#include "platform/system/Stream.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

constexpr int RefreshEveryBlocks = 64;
constexpr std::chrono::seconds FlushInterval(1);
constexpr double LiveSpeedLimit = 4;

}  // namespace

TdeRIFFAudioWriter::TdeRIFFAudioWriter(platform::Stream& stream) : TdeAbstractAudioWriter(stream) {}

TdeRIFFAudioWriter::~TdeRIFFAudioWriter()
{
    if (BytesWritten() == 0)
        return;
    // A destructor cannot report; the periodic refresh has kept the file readable in any case.
    try {
        FinishFile();
    } catch (...) {
    }
}

void TdeRIFFAudioWriter::FinishFile()
{
    WriteSizes();
}

void TdeRIFFAudioWriter::WriteHeader()
{
    PLATFORM_ASSERT(format_.FormatTag() != 0);
    const std::uint32_t fmtSize = format_.FormatTag() == TdeWaveFormat::PCM
                                      ? riff::PcmFmtSize
                                      : TdeWaveFormat::RecordSize + format_.ExtraSize();

    std::array<std::uint8_t, 3 * riff::ChunkHeaderSize + 4 + TdeWaveFormat::BufferSize> header{};
    std::uint8_t* p = header.data();
    auto put = [&p](const void* bytes, std::size_t count) {
        std::memcpy(p, bytes, count);
        p += count;
    };
    auto put32 = [&p](std::uint32_t value) {
        qToLittleEndian<quint32>(value, p);
        p += 4;
    };
    put(riff::RiffId, 4);
    put32(0);
    put(riff::WaveId, 4);
    put(riff::FmtId, 4);
    put32(fmtSize);
    put(format_.WaveFormatEx(), fmtSize);
    const std::int64_t dataHeaderOffset = p - header.data();
    put(riff::DataId, 4);
    put32(0);

    const std::int64_t start = stream_.Position();
    dataHeaderPosition_ = start + dataHeaderOffset;
    WriteChecked(header.data(), p - header.data(), start);

    refreshEveryBytes_ = format_.AvgBytesPerSec();
}

void TdeRIFFAudioWriter::WriteRaw(const void* data, std::int64_t size)
{
    const std::int64_t blockStart = stream_.Position();
    if (blockStart + size - StartPosition() - riff::ChunkHeaderSize > riff::MaxChunkSize) {
        AbandonBlock(blockStart);
        throw EACMAudioStreamError(SAudioFileTooLarge);
    }
    WriteChecked(data, size, blockStart);

    bytesSinceRefresh_ += size;
    ++blocksSinceRefresh_;
    const bool due = refreshEveryBytes_ > 0 ? bytesSinceRefresh_ >= refreshEveryBytes_
                                            : blocksSinceRefresh_ >= RefreshEveryBlocks;
    if (due)
        RefreshSizes();
}

void TdeRIFFAudioWriter::AfterFirstBlock()
{
    RefreshSizes();
}

void TdeRIFFAudioWriter::RefreshSizes()
{
    // A refresh only overwrites bytes already in the file; if even that fails, the medium is gone
    // and the next block's write reports it.
    WriteSizes();
    bytesSinceFlush_ += bytesSinceRefresh_;
    bytesSinceRefresh_ = 0;
    blocksSinceRefresh_ = 0;
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - lastFlush_;
    if (elapsed < FlushInterval)
        return;
    // Audio arriving at most a few times faster than it plays is being captured live and exists
    // nowhere else; a conversion running far ahead of that still has its source.
    const double rate = format_.AvgBytesPerSec();
    if (rate == 0 || bytesSinceFlush_ <= LiveSpeedLimit * rate * elapsed.count())
        stream_.Flush();
    lastFlush_ = now;
    bytesSinceFlush_ = 0;
}

void TdeRIFFAudioWriter::WriteChecked(const void* data, std::int64_t size, std::int64_t blockStart)
{
    if (stream_.Write(data, size) != size) {
        AbandonBlock(blockStart);
        throw EACMAudioStreamError(SErrorWritingAudioFile);
    }
}

void TdeRIFFAudioWriter::AbandonBlock(std::int64_t blockStart)
{
    const std::int64_t end = BytesWritten() == 0 ? StartPosition() : blockStart;
    stream_.SetPosition(end);
    stream_.SetSize(end);
    if (BytesWritten() > 0)
        WriteSizes();
}

void TdeRIFFAudioWriter::WriteSizes()
{
    const std::int64_t end = stream_.Position();
    std::uint8_t size[4];
    qToLittleEndian<quint32>(static_cast<std::uint32_t>(end - StartPosition() - 8), size);
    stream_.WriteAt(StartPosition() + 4, size, 4);
    qToLittleEndian<quint32>(static_cast<std::uint32_t>(end - dataHeaderPosition_ - 8), size);
    stream_.WriteAt(dataHeaderPosition_ + 4, size, 4);
}
