#pragma once

#include <QString>

#include <cstdint>

// The rules of the recorder's file conversion that need no window: which destinations take raw
// codec data, when the user is asked about it, and how progress is shown.
namespace conversion {

inline const QString Mp3Question = QStringLiteral(
    "You have selected an Mp3 file extension, but I do not recognise the output format as Mp3, "
    "are you sure you wish to continue?");

// Format tags that count as MPEG output: MPEG (layers 1 and 2) and MPEG layer 3.
inline constexpr std::uint16_t MpegTag = 80;
inline constexpr std::uint16_t MpegLayer3Tag = 85;

// A destination whose extension is ".mp3" in any letter case receives the codec's data as it is,
// without a RIFF header.
bool IsRawDestination(const QString& destination);

// Raw output in a format that is not MPEG is asked about before anything is written.
bool AsksMp3Question(bool rawOutput, std::uint16_t formatTag);

// The whole percentage of `size` that `position` has reached, rounded down; 0 for an empty
// stream.
int Percent(std::int64_t position, std::int64_t size);

// A progress bar counts in int: positions and sizes in bytes are divided by a power of two
// just large enough for the size to fit (1 for every size below 2 GiB).
class ProgressScale {
public:
    explicit ProgressScale(std::int64_t size);
    int Maximum() const { return Units(size_); }
    int Units(std::int64_t bytes) const;

private:
    std::int64_t size_;
    int shift_ = 0;
};

// What the message box adds when a failed conversion has already written its destination: the
// file is complete up to the last block written, and the user needs to know which one it is.
QString DestinationLeftNote(const QString& destination);

}  // namespace conversion
