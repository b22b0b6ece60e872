#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace deaudio {

// The memory of the wave device components: wave headers and sample buffers, handed to the
// device and reused from one buffer to the next, so that a running device allocates nothing.
//
// Every block is one piece of heap memory that never moves while it exists. The 4 bytes just
// before the address handed out hold the requested size (a 32-bit integer); the address itself
// is 16-byte aligned, so that headers can live in blocks. Released blocks keep their size and go
// back to the free list; memory goes back to the system only when the whole pool is freed.
//
// Thread: the component's. Not copyable.
class BufferPool {
public:
    BufferPool() = default;
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // A block for `size` bytes. Walking the free list from the start, a block of exactly that
    // size is taken at once; otherwise the larger block with the smallest excess below `size`
    // (so smaller than twice `size`; the first of equal ones) is taken; otherwise new memory.
    // Raises EACMAudioOutError "Cannot allocate global memory." when there is none.
    void* GetBuffer(std::uint32_t size);
    // Returns a block of this pool to the free list.
    void ReleaseBuffer(void* address);
    // Forgets the free list and frees every block the pool has obtained; while the pool is held,
    // the memory itself stays until the last hold ends (the blocks are no longer handed out).
    void FreeBuffers();

    // A block being reported to event handlers stays readable until the report returns, even
    // when a handler closes the component (which frees the pool).
    void Hold() { ++holds_; }
    void Unhold();

    // The size a block was obtained with.
    static std::uint32_t BlockSize(const void* address);
    std::size_t AllocationCount() const { return allocations_.size(); }
    std::size_t FreeCount() const { return free_.size(); }

private:
    static void Free(std::vector<void*>& allocations);

    std::vector<void*> free_;         // addresses handed out, in release order
    std::vector<void*> allocations_;  // every block obtained, by its own start
    std::vector<void*> retired_;      // freed while held
    int holds_ = 0;
};

}  // namespace deaudio
