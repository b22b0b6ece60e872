#pragma once

#include "platform/system/Stream.h"

#include <QFile>
#include <QString>

namespace platform {

// A file on disk as a stream. Unbuffered: every Write reaches the operating system before it
// returns, so another reader (or a crash) sees exactly what was written so far.
class FileStream : public Stream {
public:
    enum class Mode {
        Create,    // create or empty the file, read and write
        OpenRead,  // existing file, read only
        OpenReadWrite,
    };

    // Raises FileOpenError with "Cannot create file <path>" or "Cannot open file <path>".
    FileStream(const QString& path, Mode mode);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    // One system call, without moving the position.
    std::int64_t WriteAt(std::int64_t position, const void* buffer, std::int64_t count) override;
    std::int64_t Size() override;
    bool SetSize(std::int64_t size) override;
    void Flush() override;

    QString FileName() const { return file_.fileName(); }

private:
    QFile file_;
};

}  // namespace platform
