#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace platform {

// A mounted volume: where it is mounted and its label (empty when it has none).
struct Volume {
    QString rootPath;
    QString name;
};

// The mounted local volumes that are ready for use: file systems on local block devices, the root
// volume first, then in mount order. Pseudo file systems (proc, tmpfs, cgroup, ...), network
// shares and read-only package images (squashfs) are left out.
std::vector<Volume> LocalVolumes();

// The bytes of a volume: those this process may still write, and its size; -1 when unknown.
struct DiskSpace {
    std::int64_t free = -1;
    std::int64_t total = -1;
    bool ok = false;
};

// Asks for the space of the volume mounted at `root` the way the drive page does: makes `root`
// the current directory (ok false, both counts -1, when that fails), asks for the counts, and
// makes the earlier directory current again. When the directory could be entered but the volume
// gives no counts, ok is true with both counts -1.
// Thread: the user-interface thread (the current directory belongs to the whole process).
DiskSpace QueryDiskSpace(const QString& root);

}  // namespace platform
