#pragma once

#include "platform/system/MemoryStream.h"

namespace testsupport {

// A memory stream on a medium of limited capacity: a write that would pass it stores only what
// fits, as a full disk does.
class CapacityStream : public platform::MemoryStream {
public:
    explicit CapacityStream(std::int64_t capacity) : capacity_(capacity) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override;

private:
    std::int64_t capacity_;
};

// A stream that keeps only its first bytes (where a file's header lives) and counts the rest, so
// that files of several gigabytes can be written in a test without the disk or memory for them.
class HeaderOnlyStream : public platform::Stream {
public:
    static constexpr std::int64_t KeptBytes = 4096;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override;
    std::int64_t Size() override { return size_; }
    bool SetSize(std::int64_t size) override;

    const platform::MemoryStream& Header() const { return header_; }

private:
    platform::MemoryStream header_;
    std::int64_t position_ = 0;
    std::int64_t size_ = 0;
};

}  // namespace testsupport
