#pragma once

#include <cstdint>

namespace platform {

enum class SeekOrigin { Beginning, Current, End };

// A byte stream with a position: the common ground of files, memory and windows onto other streams.
// Positions and sizes are 64-bit. Read and Write return the number of bytes actually moved, which
// is less than asked at the end of the stream or when the medium refuses more (a full disk); they
// raise nothing for that, so callers that must not lose data check the count.
class Stream {
public:
    virtual ~Stream() = default;

    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Moves to Origin + Offset and returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::int64_t Size();
    // Cuts the stream to, or extends it to, the given size; false when the medium cannot.
    virtual bool SetSize(std::int64_t size) = 0;
    // Asks the medium to keep what has been written so far even through a power loss. May block
    // until the bytes are stored; streams in memory have nothing to do.
    virtual void Flush() {}

    // Writes at the given position and leaves the stream's position where it was.
    virtual std::int64_t WriteAt(std::int64_t position, const void* buffer, std::int64_t count);

    std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Beginning); }

protected:
    // Where a seek lands, before any clamping, for a stream at `position` holding `size` bytes.
    static std::int64_t SeekTarget(std::int64_t offset, SeekOrigin origin, std::int64_t position,
                                   std::int64_t size);
};

}  // namespace platform
