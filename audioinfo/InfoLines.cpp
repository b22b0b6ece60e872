/*
 * Formats version words and numbered names in upper-case hexadecimal for the lines of the
 * information window.
 */
#include "audioinfo/InfoLines.h"

namespace audioinfo {

namespace {

QString Hex(std::uint32_t value, int digits)
{
    // rightJustified pads with zeros on the left but does not cut longer numbers, so 0x12345 at
    // four digits stays "12345".
    return QString::number(value, 16).toUpper().rightJustified(digits, '0');
}

}  // namespace

QString VersionLine(std::uint32_t version)
{
    return QString("Version: %1.%2 Build %3")
        .arg(Hex(version >> 24, 2), Hex(version >> 16 & 0xFF, 2), Hex(version & 0xFFFF, 4));
}

QString NumberedLine(std::uint32_t number, const QString& name)
{
    return QString("$%1: %2").arg(Hex(number, 4), name);
}

}  // namespace audioinfo
