/*
 * Turns a drive's free and total bytes into the numbers and texts of its row on the drive page.
 */
#include "audioinfo/DriveRow.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace audioinfo {

namespace {

int BarValue(std::int64_t megabytes)
{
    // Negative sizes become 0 and sizes past INT_MAX become INT_MAX. The row's texts still show
    // the unclamped megabytes.
    return static_cast<int>(std::clamp<std::int64_t>(megabytes, 0, INT_MAX));
}

}  // namespace

// For example, 1,500,000 bytes and 2,500,000 bytes both give 2.
std::int64_t Megabytes(std::int64_t bytes)
{
    // llrint rounds in the default mode, to the nearest with halves to even.
    return std::llrint(static_cast<double>(bytes) / 1e6);
}

std::optional<DriveRow> DriveRowOf(const QString& entry, std::int64_t free, std::int64_t total)
{
    if (total <= 0)
        return std::nullopt;
    const std::int64_t freeMegabytes = Megabytes(free);
    const std::int64_t totalMegabytes = Megabytes(total);
    return DriveRow{BarValue(totalMegabytes), BarValue(freeMegabytes),
                    QString("%1 %2mb").arg(entry).arg(freeMegabytes),
                    QString("%1mb").arg(totalMegabytes)};
}

}  // namespace audioinfo
