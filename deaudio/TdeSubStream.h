#pragma once

#include "platform/system/Stream.h"

#include <functional>

// A window [Start, Start + Size) onto a parent stream, which it does not own. Every read and write
// first positions the parent at the window's own position, so several windows (and other users)
// can share one parent as long as their accesses take turns.
class TdeSubStream : public platform::Stream {
public:
    using DestroyNotification = std::function<void(TdeSubStream* window)>;

    // Preconditions: 0 <= start <= size of parent and start + size <= size of parent. A window of
    // size 0 may sit at the very end of the parent (an empty data chunk at the end of a file).
    TdeSubStream(platform::Stream& parent, std::int64_t start, std::int64_t size);
    // Calls the destroy notification first.
    ~TdeSubStream() override;

    // Reads at most up to the end of the window.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    // Raises ESubStreamError "Write past end of sub stream." and writes nothing when the bytes
    // would not fit in the window.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    // The new position is clamped to 0..Size.
    std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override;
    std::int64_t Size() override { return size_; }
    // A window's size is fixed.
    bool SetSize(std::int64_t) override { return false; }

    std::int64_t Start() const { return start_; }
    void SetOnDestroy(DestroyNotification notification) { onDestroy_ = std::move(notification); }

private:
    DestroyNotification onDestroy_;
    std::int64_t position_ = 0;
    std::int64_t start_;
    platform::Stream& parent_;
    std::int64_t size_;
};
