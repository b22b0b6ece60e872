#include "platform/system/FileStream.h"

#include "platform/system/Exception.h"

#include <algorithm>

#include <cerrno>
#include <unistd.h>

namespace platform {

FileStream::FileStream(const QString& path, Mode mode) : file_(path)
{
    QIODevice::OpenMode openMode = QIODevice::Unbuffered;
    switch (mode) {
    case Mode::Create: openMode |= QIODevice::ReadWrite | QIODevice::Truncate; break;
    case Mode::OpenRead: openMode |= QIODevice::ReadOnly | QIODevice::ExistingOnly; break;
    case Mode::OpenReadWrite: openMode |= QIODevice::ReadWrite | QIODevice::ExistingOnly; break;
    }
    if (!file_.open(openMode)) {
        const char* what = mode == Mode::Create ? "Cannot create file " : "Cannot open file ";
        throw FileOpenError(what + path.toStdString());
    }
}

std::int64_t FileStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    const qint64 read = file_.read(static_cast<char*>(buffer), count);
    return std::max<qint64>(read, 0);
}

std::int64_t FileStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    const qint64 written = file_.write(static_cast<const char*>(buffer), count);
    return std::max<qint64>(written, 0);
}

std::int64_t FileStream::WriteAt(std::int64_t position, const void* buffer, std::int64_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    std::int64_t written = 0;
    while (written < count) {
        const ssize_t n =
            ::pwrite(file_.handle(), bytes + written, count - written, position + written);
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
    const std::int64_t size = origin == SeekOrigin::End ? file_.size() : 0;
    const std::int64_t target =
        std::max<std::int64_t>(SeekTarget(offset, origin, file_.pos(), size), 0);
    // QFile knows its position without asking the system; skipping the no-op seek saves one system
    // call per block on sequential access, which is the common case.
    if (target != file_.pos())
        file_.seek(target);
    return file_.pos();
}

std::int64_t FileStream::Size()
{
    return file_.size();
}

bool FileStream::SetSize(std::int64_t size)
{
    return file_.resize(size);
}

void FileStream::Flush()
{
    // The data and the file's size, not its times: what a reader needs after a power loss.
    ::fdatasync(file_.handle());
}

}  // namespace platform
