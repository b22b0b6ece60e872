/*
 * Letters a list of volumes from c on and converts between letters, indexes, volumes and drive box
 * entries. A volume's index in the list is its letter's offset from c.
 */
#include "audioinfo/DriveList.h"

#include "platform/system/Exception.h"

#include <utility>

namespace audioinfo {

namespace {

// 24 letters, c through z.
constexpr int MaxDrives = 'z' - 'c' + 1;

}  // namespace

DriveList::DriveList(std::vector<platform::Volume> volumes) : volumes_(std::move(volumes))
{
    // Dropping the later volumes keeps Count() at most MaxDrives, so Letter() never goes past z.
    if (volumes_.size() > MaxDrives)
        volumes_.resize(MaxDrives);
}

QChar DriveList::Letter(int index) const
{
    PLATFORM_ASSERT(index >= 0 && index < Count());
    return QChar('c' + index);
}

QString DriveList::Entry(int index) const
{
    PLATFORM_ASSERT(index >= 0 && index < Count());
    const platform::Volume& volume = volumes_[static_cast<std::size_t>(index)];
    return QString("%1: %2").arg(Letter(index),
                                 volume.name.isEmpty() ? volume.rootPath : volume.name);
}

int DriveList::IndexOf(QChar letter) const
{
    // Lower-casing makes 'E' and 'e' both index 2. Letters before c give a negative index, and
    // they fall to -1 like letters past the last volume.
    const int index = letter.toLower().unicode() - 'c';
    return index >= 0 && index < Count() ? index : -1;
}

std::optional<platform::Volume> DriveList::VolumeOf(QChar letter) const
{
    const int index = IndexOf(letter);
    if (index < 0)
        return std::nullopt;
    return volumes_[static_cast<std::size_t>(index)];
}

QString DriveList::EntryOf(QChar letter) const
{
    const int index = IndexOf(letter);
    return index < 0 ? QString() : Entry(index);
}

int DriveList::IndexOfRoot(const QString& rootPath) const
{
    for (int i = 0; i < Count(); ++i)
        if (volumes_[static_cast<std::size_t>(i)].rootPath == rootPath)
            return i;
    return -1;
}

}  // namespace audioinfo
