/*
 * Builds the little-endian pieces of hand-made RIFF files: integers, chunks with their real or a
 * declared size, a PCM format body, and the RIFF header that wraps the chunks.
 */
#include "tests/support/RiffBytes.h"

#include <QtEndian>

namespace testsupport {

QByteArray Le16(std::uint16_t value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(value, bytes.data());
    return bytes;
}

QByteArray Le32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray Chunk(const char (&id)[5], const QByteArray& body,
                 std::optional<std::uint32_t> declaredSize, bool pad)
{
    // A declared size may differ from the body's, so tests can build malformed chunks; the pad
    // byte is never counted in the size.
    QByteArray chunk = QByteArray(id, 4) + Le32(declaredSize.value_or(body.size())) + body;
    if (pad && body.size() % 2 != 0)
        chunk += '\0';
    return chunk;
}

QByteArray PcmFmtBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    // For example, two 16-bit channels give a block align of 4 bytes, so 44100 Hz gives a byte
    // rate of 176400.
    const std::uint16_t blockAlign = channels * bits / 8;
    return Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * blockAlign) + Le16(blockAlign)
           + Le16(bits);
}

QByteArray RiffFile(const QByteArray& chunks, std::optional<std::uint32_t> declaredSize,
                    const char (&riffId)[5])
{
    return QByteArray(riffId, 4) + Le32(declaredSize.value_or(4 + chunks.size())) + "WAVE" + chunks;
}

}  // namespace testsupport
