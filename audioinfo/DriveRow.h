#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace audioinfo {

// Bytes in megabytes of 10^6 bytes, divided in floating point and rounded half to even.
std::int64_t Megabytes(std::int64_t bytes);

// What one row of the drive page shows: the bar's maximum and position in megabytes (held to the
// bar's int range), the drive text left of the bar ("c: / 2mb") and the capacity right of it
// ("12346mb").
struct DriveRow {
    int maximum = 0;
    int position = 0;
    QString driveText;
    QString capacityText;
};

// The row of the drive whose box entry is `entry`; nothing when `total` is not above 0.
std::optional<DriveRow> DriveRowOf(const QString& entry, std::int64_t free, std::int64_t total);

}  // namespace audioinfo
