#include "platform/system/WaveFileWriter.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr int ChunkHeaderSize = 8;
constexpr int MaxFmtSize = 512;
// The size fields are unsigned 32-bit: no byte may lie more than this past the file's start + 8.
constexpr std::int64_t MaxChunkSize = 0xFFFFFFFFLL;
constexpr int RefreshEveryBlocks = 64;
constexpr std::chrono::seconds FlushInterval(1);
// Audio arriving at most this many times faster than it plays is taken to be captured live.
constexpr double LiveSpeedLimit = 4;

}  // namespace

WaveFileWriter::Result WaveFileWriter::WriteHeader(const void* fmt, std::uint32_t fmtSize,
                                                   std::uint32_t avgBytesPerSec)
{
    std::array<std::uint8_t, 3 * ChunkHeaderSize + 4 + MaxFmtSize> header{};
    std::uint8_t* p = header.data();
    const auto put = [&p](const void* bytes, std::size_t count) {
        std::memcpy(p, bytes, count);
        p += count;
    };
    const auto put32 = [&p](std::uint32_t value) {
        qToLittleEndian<quint32>(value, p);
        p += 4;
    };
    fmtSize = std::min<std::uint32_t>(fmtSize, MaxFmtSize);
    put("RIFF", 4);
    put32(0);
    put("WAVEfmt ", 8);
    put32(fmtSize);
    put(fmt, fmtSize);
    const std::int64_t dataHeaderOffset = p - header.data();
    put("data", 4);
    put32(0);

    start_ = stream_.Position();
    const std::int64_t size = p - header.data();
    if (stream_.Write(header.data(), size) != size) {
        CutBackTo(start_);
        return Result::WriteFailed;
    }
    headerWritten_ = true;
    dataHeaderPosition_ = start_ + dataHeaderOffset;
    dataSize_ = 0;
    avgBytesPerSec_ = avgBytesPerSec;
    bytesSinceRefresh_ = bytesSinceFlush_ = 0;
    blocksSinceRefresh_ = 0;
    lastFlush_ = std::chrono::steady_clock::now();
    return Result::Ok;
}

WaveFileWriter::Result WaveFileWriter::Append(const void* data, std::int64_t size)
{
    if (size <= 0)
        return Result::Ok;
    const std::int64_t blockStart = stream_.Position();
    // On failure the sizes are brought up to date at once: the caller will most likely stop.
    if (blockStart + size - start_ - ChunkHeaderSize > MaxChunkSize) {
        UpdateSizes();
        return Result::TooLarge;
    }
    if (stream_.Write(data, size) != size) {
        CutBackTo(blockStart);
        UpdateSizes();
        return Result::WriteFailed;
    }
    const bool first = dataSize_ == 0;
    dataSize_ += size;
    bytesSinceRefresh_ += size;
    ++blocksSinceRefresh_;
    const bool due = avgBytesPerSec_ > 0 ? bytesSinceRefresh_ >= avgBytesPerSec_
                                         : blocksSinceRefresh_ >= RefreshEveryBlocks;
    if (first || due)
        Refresh();
    return Result::Ok;
}

void WaveFileWriter::UpdateSizes()
{
    if (!headerWritten_)
        return;
    const std::int64_t end = dataHeaderPosition_ + ChunkHeaderSize + dataSize_;
    std::uint8_t size[4];
    qToLittleEndian<quint32>(static_cast<std::uint32_t>(end - start_ - ChunkHeaderSize), size);
    stream_.WriteAt(start_ + 4, size, 4);
    qToLittleEndian<quint32>(static_cast<std::uint32_t>(dataSize_), size);
    stream_.WriteAt(dataHeaderPosition_ + 4, size, 4);
}

void WaveFileWriter::Discard()
{
    if (headerWritten_)
        CutBackTo(start_);
    headerWritten_ = false;
    dataSize_ = 0;
}

void WaveFileWriter::Refresh()
{
    // A refresh only overwrites bytes already in the file; if even that fails, the medium is gone
    // and the next block's write reports it.
    UpdateSizes();
    bytesSinceFlush_ += bytesSinceRefresh_;
    bytesSinceRefresh_ = 0;
    blocksSinceRefresh_ = 0;
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - lastFlush_;
    if (elapsed < FlushInterval)
        return;
    const double rate = avgBytesPerSec_;
    if (rate == 0 || bytesSinceFlush_ <= LiveSpeedLimit * rate * elapsed.count())
        stream_.Flush();
    lastFlush_ = now;
    bytesSinceFlush_ = 0;
}

void WaveFileWriter::CutBackTo(std::int64_t end)
{
    stream_.SetPosition(end);
    stream_.SetSize(end);
}

}  // namespace platform
