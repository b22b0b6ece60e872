/*
 * The conversion strip's rules that need no window: the raw-output test by file name, the MP3
 * question by format tag, and progress arithmetic kept within int.
 */
#include "recorder/ConversionRules.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace conversion {

bool IsRawDestination(const QString& destination)
{
    // The extension is what follows the last dot of the file's name, not of a folder's.
    return QFileInfo(destination).fileName().endsWith(".mp3", Qt::CaseInsensitive);
}

bool AsksMp3Question(bool rawOutput, std::uint16_t formatTag)
{
    return rawOutput && formatTag != MpegTag && formatTag != MpegLayer3Tag;
}

int Percent(std::int64_t position, std::int64_t size)
{
    if (size <= 0)
        return 0;
    // 999 of 1000 bytes gives 99.9, which truncates to 99, so 100 appears only at the end.
    return static_cast<int>(std::trunc(double(position) / double(size) * 100));
}

ProgressScale::ProgressScale(std::int64_t size) : size_(std::max<std::int64_t>(size, 0))
{
    // The shift grows until the size fits int: 3 GiB needs a shift of 1.
    while ((size_ >> shift_) > std::numeric_limits<int>::max())
        ++shift_;
}

int ProgressScale::Units(std::int64_t bytes) const
{
    // Clamping keeps every value within 0 .. Maximum, even for positions past the size.
    return static_cast<int>(std::clamp<std::int64_t>(bytes, 0, size_) >> shift_);
}

QString DestinationLeftNote(const QString& destination)
{
    return QString("The destination %1 was left with what had been converted before the error.")
        .arg(destination);
}

}  // namespace conversion
