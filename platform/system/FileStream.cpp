/*
 * Backs FileStream with POSIX descriptor calls. The constructor picks open flags from the mode and
 * turns a failed open into FileOpenError or FileExistsError. Read and Write loop until the whole
 * count has moved or the call stops giving bytes, and they advance position_ by what moved.
 * WriteAt and Seek rely on position_ matching the descriptor's offset; WriteAt leaves both
 * untouched.
 */
#include "platform/system/FileStream.h"

#include "platform/system/Exception.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// OpenReadWrite falls to the default, O_RDWR without O_CREAT, so a missing file fails to open
// rather than being made.
int OpenFlags(FileStream::Mode mode)
{
    switch (mode) {
    case FileStream::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    // Exclusive: of two writers racing for one new name, exactly one gets it.
    case FileStream::Mode::CreateNew: return O_RDWR | O_CREAT | O_EXCL;
    case FileStream::Mode::OpenRead: return O_RDONLY;
    default: return O_RDWR;
    }
}

}  // namespace

FileStream::FileStream(const QString& path, Mode mode) : path_(path)
{
    // A signal arriving during open gives EINTR, which is retried rather than reported. O_CLOEXEC
    // keeps the descriptor out of programs this process starts. The umask trims 0666.
    do
        fd_ = ::open(QFile::encodeName(path).constData(), OpenFlags(mode) | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        // errno still holds open's code here. Only CreateNew sets O_EXCL, so EEXIST can only come
        // from that mode.
        if (mode == Mode::CreateNew && errno == EEXIST)
            throw FileExistsError("Cannot create file " + path.toStdString());
        const bool creating = mode == Mode::Create || mode == Mode::CreateNew;
        const char* what = creating ? "Cannot create file " : "Cannot open file ";
        throw FileOpenError(what + path.toStdString());
    }
}

FileStream::~FileStream()
{
    ::close(fd_);
}

std::int64_t FileStream::Read(void* buffer, std::int64_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    std::int64_t read = 0;
    // A short read is continued; 0 (end of file) or an error stops the loop, keeping what was
    // already read. Example: count 10, reads of 6 then 0 return 6 and add 6 to position_.
    while (read < count) {
        const ssize_t n = ::read(fd_, bytes + read, count - read);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        read += n;
    }
    position_ += read;
    return read;
}

std::int64_t FileStream::Write(const void* buffer, std::int64_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::int64_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd_, bytes + written, count - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    position_ += written;
    return written;
}

// pwrite writes at an absolute offset without moving the descriptor's offset, so position_ stays
// right with no seek there and back.
std::int64_t FileStream::WriteAt(std::int64_t position, const void* buffer, std::int64_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::int64_t written = 0;
    while (written < count) {
        const ssize_t n = ::pwrite(fd_, bytes + written, count - written, position + written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    return written;
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    // The file is only sized (one fstat) for End. The target is clamped at 0: at 100, Seek(-150,
    // Current) lands at 0. If lseek fails, the old position is returned.
    const std::int64_t size = origin == SeekOrigin::End ? Size() : 0;
    const std::int64_t target =
        std::max<std::int64_t>(SeekTarget(offset, origin, position_, size), 0);
    if (target != position_) {
        const off_t landed = ::lseek(fd_, target, SEEK_SET);
        if (landed >= 0)
            position_ = landed;
    }
    return position_;
}

std::int64_t FileStream::Size()
{
    struct stat status {};
    // A failed fstat reports size 0.
    return ::fstat(fd_, &status) == 0 ? status.st_size : 0;
}

bool FileStream::SetSize(std::int64_t size)
{
    // A negative size empties the file.
    return ::ftruncate(fd_, std::max<std::int64_t>(size, 0)) == 0;
}

void FileStream::Flush()
{
    // The data and the file's size, not its times: what a reader needs after a power loss.
    ::fdatasync(fd_);
}

}  // namespace platform
