#include "platform/memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace kq {
namespace {

std::int64_t Usable(void* block) { return static_cast<std::int64_t>(malloc_usable_size(block)); }

// The count and the peak against the allocator's own sizes of the blocks.
TEST(CountedMemory, OneThreadsCountAndPeakAreExact) {
    const std::int64_t before = BytesOutstanding();
    ResetPeakBytesOutstanding();
    void* a = MemAlloc(1000);
    void* b = MemAlloc(30000);
    ASSERT_TRUE(a && b);
    const std::int64_t both = Usable(a) + Usable(b);
    EXPECT_EQ(BytesOutstanding() - before, both);
    MemFree(a);
    void* c = MemAlloc(10);
    ASSERT_TRUE(c);
    EXPECT_EQ(BytesOutstanding() - before, Usable(b) + Usable(c));
    MemFree(b);
    MemFree(c);
    EXPECT_EQ(BytesOutstanding(), before);
    EXPECT_EQ(PeakBytesOutstanding() - before, both);
}

// Threads allocating at once, each freeing blocks another made: the sum
// comes back to where it was, and while they held their blocks it counted
// every one of them.
TEST(CountedMemory, ManyThreadsCountExactlyWhereverABlockIsFreed) {
    constexpr int Threads = 8;
    constexpr int Blocks = 2000;
    const std::int64_t before = BytesOutstanding();
    ResetPeakBytesOutstanding();
    std::vector<std::vector<void*>> made(Threads);
    std::int64_t held = 0;
    {
        std::vector<std::thread> pool;
        for (int t = 0; t < Threads; ++t)
            pool.emplace_back([&, t] {
                for (int i = 0; i < Blocks; ++i) {
                    made[t].push_back(MemAlloc(static_cast<std::size_t>(16 + (i * 37 + t) % 3000)));
                    // Some go again at once, on the thread that made them.
                    if (i % 3 == 0) {
                        MemFree(made[t].back());
                        made[t].pop_back();
                    }
                }
            });
        for (std::thread& t : pool) t.join();
    }
    for (const auto& blocks : made)
        for (void* block : blocks) held += Usable(block);
    EXPECT_EQ(BytesOutstanding() - before, held);
    EXPECT_GE(PeakBytesOutstanding() - before, held);
    {
        // Each thread frees the blocks of the next one.
        std::vector<std::thread> pool;
        for (int t = 0; t < Threads; ++t)
            pool.emplace_back([&, t] {
                for (void* block : made[(t + 1) % Threads]) MemFree(block);
            });
        for (std::thread& t : pool) t.join();
    }
    EXPECT_EQ(BytesOutstanding(), before);
}

}  // namespace
}  // namespace kq
