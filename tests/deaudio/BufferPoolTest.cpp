/*
 * Checks the deaudio buffer pool: released blocks go onto a free list, and a request is served
 * from it by best fit or else by new memory. Each block has a 16-byte-aligned address with its
 * 32-bit size stored in the 4 bytes before it. FreeBuffers forgets all blocks, and between Hold
 * and Unhold freed memory stays readable and is not handed out again.
 */
#include "deaudio/BufferPool.h"
#include "deaudio/deExceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The table's rule: a free block serves a request when it is at least as large and its excess is
// below the request; the least excess wins, and of equals the one released first.
struct BestFitCase {
    std::vector<std::uint32_t> freeSizes;  // released in this order
    std::uint32_t request;
    int expected;  // index into freeSizes, or -1 for new memory
};

// Gives gtest a short label for a failing case.
void PrintTo(const BestFitCase& c, std::ostream* out)
{
    *out << "request " << c.request;
}

class BufferPoolBestFit : public testing::TestWithParam<BestFitCase> {};

}  // namespace

TEST_P(BufferPoolBestFit, TakesTheExactOrLeastExcessBlockBelowTheRequest)
{
    const BestFitCase& c = GetParam();
    deaudio::BufferPool pool;
    std::vector<void*> blocks;
    for (std::uint32_t size : c.freeSizes)
        blocks.push_back(pool.GetBuffer(size));
    for (void* block : blocks)
        pool.ReleaseBuffer(block);
    // The count after the setup, so only the request's own allocation is measured.
    const std::size_t allocations = pool.AllocationCount();

    void* const taken = pool.GetBuffer(c.request);
    // New memory means one more allocation of exactly the requested size with the free list
    // untouched; reuse means the same pointer, no allocation and one fewer free block, e.g. the
    // 150 block serving 80 still reports 150.
    if (c.expected < 0) {
        EXPECT_EQ(pool.AllocationCount(), allocations + 1);
        EXPECT_EQ(deaudio::BufferPool::BlockSize(taken), c.request);
        EXPECT_EQ(pool.FreeCount(), c.freeSizes.size());
    } else {
        EXPECT_EQ(taken, blocks[static_cast<std::size_t>(c.expected)]);
        EXPECT_EQ(pool.AllocationCount(), allocations);
        EXPECT_EQ(deaudio::BufferPool::BlockSize(taken), c.freeSizes[std::size_t(c.expected)])
            << "a block keeps the size it was obtained with";
        EXPECT_EQ(pool.FreeCount(), c.freeSizes.size() - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BufferPoolBestFit,
                         testing::Values(BestFitCase{{100, 150}, 100, 0},  // exact size
                                         BestFitCase{{100, 150}, 90, 0},   // excess 10
                                         BestFitCase{{100, 150}, 60, 0},   // excess 40 < 60
                                         BestFitCase{{100, 150}, 40, -1},  // 60, 110: not < 40
                                         BestFitCase{{150, 100}, 80, 1},   // 20 beats 70
                                         BestFitCase{{120, 120}, 100, 0},  // first of equals
                                         BestFitCase{{150, 100}, 100, 1},  // exact wins later
                                         BestFitCase{{}, 32, -1}),
                         [](const testing::TestParamInfo<BestFitCase>& info) {
                             // Builds names like "Free_100_150_Request_90"; an empty free list
                             // gives "Free_Request_32".
                             std::string name = "Free";
                             for (std::uint32_t size : info.param.freeSizes)
                                 name += "_" + std::to_string(size);
                             return name + "_Request_" + std::to_string(info.param.request);
                         });

TEST(BufferPool, BlocksCarryTheirSizeBeforeAnAlignedAddress)
{
    deaudio::BufferPool pool;
    // Includes a zero size; the memset writes each block's whole length.
    for (std::uint32_t size : {0u, 1u, 32u, 48000u}) {
        auto* block = static_cast<std::uint8_t*>(pool.GetBuffer(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        std::uint32_t prefix;
        std::memcpy(&prefix, block - 4, 4);
        EXPECT_EQ(prefix, size);
        std::memset(block, 0xAB, size);
    }
}

TEST(BufferPool, SteadyReuseAllocatesNothingAndFreeingForgetsTheBlocks)
{
    deaudio::BufferPool pool;
    // Only the first round allocates; every later round finds exact-size blocks of 32 and 8000
    // free, so the total stays 2.
    for (int round = 0; round < 100; ++round) {
        void* header = pool.GetBuffer(32);
        void* data = pool.GetBuffer(8000);
        pool.ReleaseBuffer(data);
        pool.ReleaseBuffer(header);
    }
    EXPECT_EQ(pool.AllocationCount(), 2u);
    pool.FreeBuffers();
    EXPECT_EQ(pool.AllocationCount(), 0u);
    EXPECT_EQ(pool.FreeCount(), 0u);
}

TEST(BufferPool, MemoryFreedWhileHeldStaysReadableUntilTheHoldEnds)
{
    deaudio::BufferPool pool;
    auto* block = static_cast<char*>(pool.GetBuffer(16));
    std::strcpy(block, "still here");
    // Holding before FreeBuffers keeps the retired memory readable, and a new request gets a
    // different address until Unhold.
    pool.Hold();
    pool.FreeBuffers();
    EXPECT_EQ(pool.AllocationCount(), 0u);
    EXPECT_STREQ(block, "still here");  // AddressSanitizer would object if it were gone
    void* fresh = pool.GetBuffer(16);
    EXPECT_NE(fresh, block) << "a retired block is not handed out again";
    pool.Unhold();
}
