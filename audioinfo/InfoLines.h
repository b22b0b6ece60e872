#pragma once

#include <QString>

#include <cstdint>

// The texts of the information program's lines.
namespace audioinfo {

// "Version: 04.00 Build 0000" for the codec service's version word 0x04000000: the top byte,
// the next byte and the low 16 bits in upper-case hexadecimal of at least 2, 2 and 4 digits.
QString VersionLine(std::uint32_t version);

// A number and a name as the codec page lists codecs and formats: "$0001: PCM", the number in
// upper-case hexadecimal of at least four digits.
QString NumberedLine(std::uint32_t number, const QString& name);

}  // namespace audioinfo
