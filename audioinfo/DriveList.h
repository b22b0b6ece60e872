#pragma once

#include "platform/system/DiskSpace.h"

#include <QChar>
#include <QString>

#include <optional>
#include <vector>

namespace audioinfo {

// The drives of the drive box: volumes given the letters c, d, e, ... in their order (at most to
// z; later volumes are left out). An entry reads the letter, a colon, a blank and the volume's
// name, or its mount point when it has none: "c: /".
class DriveList {
public:
    explicit DriveList(std::vector<platform::Volume> volumes);

    int Count() const { return static_cast<int>(volumes_.size()); }
    // Precondition for both: 0 <= index < Count().
    QChar Letter(int index) const;
    QString Entry(int index) const;
    // The volume of a letter (either case); nothing for a letter that no volume has.
    std::optional<platform::Volume> VolumeOf(QChar letter) const;
    // The entry of a letter; empty for a letter that no volume has.
    QString EntryOf(QChar letter) const;
    // The drive of the volume mounted at `rootPath`; -1 when none is listed.
    int IndexOfRoot(const QString& rootPath) const;

private:
    int IndexOf(QChar letter) const;

    std::vector<platform::Volume> volumes_;
};

}  // namespace audioinfo
