#include "deaudio/TdeRIFFAudioReader.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deRiff.h"
#include "platform/system/Stream.h"

#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

struct ChunkHeader {
    char id[4];
    std::uint32_t size;
};

[[noreturn]] void InvalidFile()
{
    throw EACMAudioReadError(SInvalidFileFormat);
}

ChunkHeader ParseChunkHeader(const std::uint8_t* bytes)
{
    ChunkHeader header{};
    std::memcpy(header.id, bytes, 4);
    header.size = qFromLittleEndian<quint32>(bytes + 4);
    return header;
}

bool ReadChunkHeader(platform::Stream& stream, ChunkHeader& header)
{
    std::uint8_t bytes[riff::ChunkHeaderSize];
    if (stream.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    header = ParseChunkHeader(bytes);
    return true;
}

bool IdIs(const char (&id)[4], const char (&expected)[4])
{
    return std::memcmp(id, expected, 4) == 0;
}

bool IdIsAnyCase(const char (&id)[4], const char (&expected)[4])
{
    for (int i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(id[i]))
            != std::toupper(static_cast<unsigned char>(expected[i])))
            return false;
    return true;
}

bool IsPrintableId(const char (&id)[4])
{
    return std::all_of(std::begin(id), std::end(id), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool IsAudioChunkId(const char (&id)[4])
{
    return IdIsAnyCase(id, riff::FmtId) || IdIsAnyCase(id, riff::DataId);
}

// Whether a chunk header at `position` looks like one: four printable characters, and a body
// that fits the stream.
bool LooksLikeChunk(const ChunkHeader& chunk, std::int64_t position, std::int64_t streamSize)
{
    return IsPrintableId(chunk.id)
           && position + riff::ChunkHeaderSize + std::int64_t(chunk.size) <= streamSize;
}

}  // namespace

TdeRIFFAudioReader::TdeRIFFAudioReader(platform::Stream& stream) : TdeAbstractAudioReader(stream)
{
    Parse();
}

void TdeRIFFAudioReader::Parse()
{
    ChunkHeader riffHeader{};
    if (!ReadChunkHeader(stream_, riffHeader) || !IdIs(riffHeader.id, riff::RiffId))
        InvalidFile();
    char wave[4];
    if (stream_.Read(wave, 4) != 4 || !IdIs(wave, riff::WaveId))
        InvalidFile();

    const std::int64_t streamSize = stream_.Size();
    bool formatSeen = false;
    bool dataSeen = false;
    bool dataDeclaredEmpty = false;
    // Every step moves forward by at least a chunk header, so the walk ends.
    while (!(formatSeen && dataSeen) && stream_.Position() < streamSize) {
        ChunkHeader chunk{};
        if (!ReadChunkHeader(stream_, chunk))
            break;
        const std::int64_t chunkStart = stream_.Position();
        if (IdIsAnyCase(chunk.id, riff::FmtId)) {
            if (chunk.size > TdeWaveFormat::BufferSize)
                InvalidFile();
            format_.Reset();
            stream_.Read(format_.WaveFormatEx(), chunk.size);
            formatSeen = true;
        } else if (IdIsAnyCase(chunk.id, riff::DataId)) {
            dataStart_ = chunkStart;
            dataSize_ = std::clamp<std::int64_t>(chunk.size, 0, streamSize - chunkStart);
            dataDeclaredEmpty = chunk.size == 0;
            dataSeen = true;
        }
        stream_.SetPosition(chunkStart + chunk.size);
        if (chunk.size % 2 != 0)
            SkipPadByte();
    }
    if (!formatSeen || !dataSeen)
        InvalidFile();
    if (dataDeclaredEmpty && !ChunksRunToTheEnd(dataStart_))
        TakeUnfinishedData();
    // A RIFF size of 0 is what a writer leaves that never finished its file: without audio there
    // is nothing to read.
    if (riffHeader.size == 0 && dataSize_ == 0)
        InvalidFile();
}

void TdeRIFFAudioReader::SkipPadByte()
{
    // RIFF pads an odd-sized chunk with a byte, which some writers (this library's own among
    // them) leave out and others fill with whatever they had. A zero can only be padding, since
    // a chunk identifier never starts with one. Otherwise the walk goes on where a chunk header
    // follows: right here when it is "fmt " or "data" (which a junk byte and the three letters
    // after it never spell), else behind the pad byte when a header looks like one there.
    const std::int64_t at = stream_.Position();
    std::uint8_t bytes[riff::ChunkHeaderSize + 1];
    const std::int64_t count = stream_.Read(bytes, sizeof bytes);
    stream_.SetPosition(at);
    if (count < 1)
        return;
    const std::int64_t streamSize = stream_.Size();
    bool padded = true;
    if (bytes[0] != 0 && count >= riff::ChunkHeaderSize) {
        const ChunkHeader here = ParseChunkHeader(bytes);
        const bool headerAfterPad =
            count > riff::ChunkHeaderSize
            && LooksLikeChunk(ParseChunkHeader(bytes + 1), at + 1, streamSize);
        padded =
            !IsAudioChunkId(here.id) && (headerAfterPad || !LooksLikeChunk(here, at, streamSize));
    }
    if (padded)
        stream_.SetPosition(at + 1);
}

bool TdeRIFFAudioReader::ChunksRunToTheEnd(std::int64_t position)
{
    const std::int64_t streamSize = stream_.Size();
    while (streamSize - position > 1) {
        stream_.SetPosition(position);
        ChunkHeader chunk{};
        if (!ReadChunkHeader(stream_, chunk) || !LooksLikeChunk(chunk, position, streamSize))
            return false;
        position += riff::ChunkHeaderSize + std::int64_t(chunk.size) + chunk.size % 2;
    }
    return true;
}

void TdeRIFFAudioReader::TakeUnfinishedData()
{
    const std::int64_t block = std::max<std::int64_t>(1, format_.BlockAlign());
    const std::int64_t present = stream_.Size() - dataStart_;
    dataSize_ = present - present % block;
}

void TdeRIFFAudioReader::SelectStream(int)
{
    stream_.SetPosition(dataStart_);
}

std::int64_t TdeRIFFAudioReader::ReadData(void* buffer, std::int64_t count)
{
    stream_.SetPosition(dataStart_);
    return stream_.Read(buffer, std::min(count, dataSize_));
}
