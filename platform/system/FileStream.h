#pragma once

#include "platform/system/Stream.h"

#include <QString>

namespace platform {

// A file on disk as a stream, straight on the system's file calls: no buffer of its own, so every
// Write reaches the operating system before it returns and another reader (or a crash) sees exactly
// what was written so far, and a block costs one system call.
class FileStream : public Stream {
public:
    enum class Mode {
        Create,     // create or empty the file, read and write
        CreateNew,  // create a file that does not exist yet, never one that does; read and write
        OpenRead,   // existing file, read only
        OpenReadWrite,
    };

    // Raises FileOpenError with "Cannot create file <path>" or "Cannot open file <path>";
    // FileExistsError (with the first text) when CreateNew finds the name taken.
    FileStream(const QString& path, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override;
    bool SetSize(std::int64_t size) override;
    std::int64_t WriteAt(std::int64_t position, const void* buffer, std::int64_t count) override;
    void Flush() override;

    const QString& FileName() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    // Kept here so that a seek to where the file already is costs no system call.
    std::int64_t position_ = 0;
};

}  // namespace platform
