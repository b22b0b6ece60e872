/*
 * Hands out heap blocks that record their own requested size, and reuses released blocks before
 * allocating new memory. GetBuffer searches the free list for an exact or close fit, and otherwise
 * allocates a 16-aligned block with a 16-byte prefix that stores the size. ReleaseBuffer only
 * queues an address for reuse. FreeBuffers drops the free list and frees every block, unless holds
 * are active; in that case the memory moves to retired_ until the last Unhold.
 */
#include "deaudio/BufferPool.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"

#include <cstring>
#include <new>

namespace deaudio {

namespace {

// The size prefix sits in the last 4 bytes before the address, which keeps the alignment.
constexpr std::size_t Alignment = 16;
// With a 16-byte prefix, the handed-out address is start + 16 and stays 16-aligned. The size
// occupies bytes 12 to 15 of the prefix.
constexpr std::size_t PrefixSpace = 16;

}  // namespace

BufferPool::~BufferPool()
{
    Free(allocations_);
    Free(retired_);
}

void* BufferPool::GetBuffer(std::uint32_t size)
{
    auto best = free_.end();
    // Because the excess must stay below the request, a 100-byte request accepts a 150-byte block
    // but not a 200-byte one, whose excess of 100 is not less than 100.
    std::uint32_t bestExcess = size;
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        const std::uint32_t blockSize = BlockSize(*it);
        if (blockSize == size) {
            best = it;
            break;
        }
        if (blockSize > size && blockSize - size < bestExcess) {
            best = it;
            bestExcess = blockSize - size;
        }
    }
    if (best != free_.end()) {
        void* const address = *best;
        // Erasing keeps the remaining free blocks in release order.
        free_.erase(best);
        return address;
    }

    void* start;
    try {
        start = ::operator new(PrefixSpace + size, std::align_val_t(Alignment));
    } catch (const std::bad_alloc&) {
        throw EACMAudioOutError(SCannotAllocateMemory);
    }
    // The record keeps the allocation's own start, which Free needs, rather than the address
    // handed out.
    allocations_.push_back(start);
    auto* const address = static_cast<std::uint8_t*>(start) + PrefixSpace;
    std::memcpy(address - sizeof size, &size, sizeof size);
    return address;
}

void BufferPool::ReleaseBuffer(void* address)
{
    free_.push_back(address);
}

void BufferPool::FreeBuffers()
{
    free_.clear();
    if (holds_ > 0) {
        // While held, the blocks stay readable in retired_, and Unhold frees them when the hold
        // count returns to 0.
        retired_.insert(retired_.end(), allocations_.begin(), allocations_.end());
        allocations_.clear();
    } else {
        Free(allocations_);
    }
}

void BufferPool::Unhold()
{
    if (--holds_ == 0)
        Free(retired_);
}

std::uint32_t BufferPool::BlockSize(const void* address)
{
    std::uint32_t size;
    // Reading through memcpy avoids an unaligned or type-punned load of the 32-bit size.
    std::memcpy(&size, static_cast<const std::uint8_t*>(address) - sizeof size, sizeof size);
    return size;
}

void BufferPool::Free(std::vector<void*>& allocations)
{
    for (void* start : allocations)
        ::operator delete(start, std::align_val_t(Alignment));
    allocations.clear();
}

}  // namespace deaudio
