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

bool ReadChunkHeader(platform::Stream& stream, ChunkHeader& header)
{
    std::uint8_t bytes[riff::ChunkHeaderSize];
    if (stream.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    std::memcpy(header.id, bytes, 4);
    header.size = qFromLittleEndian<quint32>(bytes + 4);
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

}  // namespace

TdeRIFFAudioReader::TdeRIFFAudioReader(platform::Stream& stream) : TdeAbstractAudioReader(stream)
{
    Parse();
}

void TdeRIFFAudioReader::Parse()
{
    ChunkHeader riffHeader{};
    if (!ReadChunkHeader(stream_, riffHeader) || !IdIs(riffHeader.id, riff::RiffId)
        || riffHeader.size == 0)
        InvalidFile();
    char wave[4];
    if (stream_.Read(wave, 4) != 4 || !IdIs(wave, riff::WaveId))
        InvalidFile();

    const std::int64_t streamSize = stream_.Size();
    bool formatSeen = false;
    bool dataSeen = false;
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
            dataSeen = true;
        }
        stream_.SetPosition(chunkStart + chunk.size);
        if (chunk.size % 2 != 0)
            SkipPadByte();
    }
    if (!formatSeen || !dataSeen)
        InvalidFile();
}

void TdeRIFFAudioReader::SkipPadByte()
{
    // A chunk identifier never starts with a zero byte, so a zero here can only be padding.
    std::uint8_t pad = 0xFF;
    if (stream_.Read(&pad, 1) == 1 && pad != 0)
        stream_.Seek(-1, platform::SeekOrigin::Current);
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
