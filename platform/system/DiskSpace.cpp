#include "platform/system/DiskSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace platform {

namespace {

// A file system on a local block device; squashfs there holds read-only package images.
bool IsLocalDrive(const QStorageInfo& volume)
{
    return volume.device().startsWith("/dev/") && volume.fileSystemType() != "squashfs"
           && QFileInfo(volume.rootPath()).isDir();
}

}  // namespace

std::vector<Volume> LocalVolumes()
{
    std::vector<Volume> volumes;
    const auto add = [&volumes](const QStorageInfo& volume) {
        const bool listed = std::any_of(volumes.begin(), volumes.end(), [&](const Volume& known) {
            return known.rootPath == volume.rootPath();
        });
        if (!listed && volume.isValid() && volume.isReady())
            volumes.push_back({volume.rootPath(), volume.name()});
    };
    // The root is listed whatever holds it (an overlay in a container, say).
    add(QStorageInfo::root());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (IsLocalDrive(volume))
            add(volume);
    return volumes;
}

DiskSpace QueryDiskSpace(const QString& root)
{
    const QString remembered = QDir::currentPath();
    if (!QDir::setCurrent(root))
        return {};
    DiskSpace space{-1, -1, true};
    const QStorageInfo volume(root);
    if (volume.isValid() && volume.isReady()) {
        space.free = volume.bytesAvailable();
        space.total = volume.bytesTotal();
    }
    QDir::setCurrent(remembered);
    return space;
}

}  // namespace platform
