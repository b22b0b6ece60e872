#pragma once

#include "platform/system/Stream.h"

#include <QByteArray>

namespace platform {

// A growable stream in memory. Writing past the end extends it; seeking past the end is allowed and
// the gap is filled with zeros by the next write.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(QByteArray data) : data_(std::move(data)) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override { return data_.size(); }
    bool SetSize(std::int64_t size) override;

    const QByteArray& Data() const { return data_; }

private:
    QByteArray data_;
    std::int64_t position_ = 0;
};

}  // namespace platform
