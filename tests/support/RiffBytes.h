#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace testsupport {

// Small hand-built RIFF files for the reader's tests.

QByteArray Le16(std::uint16_t value);
QByteArray Le32(std::uint32_t value);

// An identifier, a size (the body's unless declared) and the body, with a pad byte after an odd
// body when asked.
QByteArray Chunk(const char (&id)[5], const QByteArray& body,
                 std::optional<std::uint32_t> declaredSize = {}, bool pad = false);

// The 16-byte body of a PCM "fmt " chunk.
QByteArray PcmFmtBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);

// "RIFF", the size (the rest of the file's unless declared), "WAVE", then the chunks.
QByteArray RiffFile(const QByteArray& chunks, std::optional<std::uint32_t> declaredSize = {},
                    const char (&riffId)[5] = "RIFF");

}  // namespace testsupport
