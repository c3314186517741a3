#include "platform/memory.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace kq {

namespace {
// 64 bits wide: blocks of 2 GiB and more must not wrap the sum. Atomic, as
// the export batch allocates from several threads at once.
std::atomic<std::int64_t> Outstanding{0};
std::atomic<std::int64_t> Peak{0};

void RaisePeak(std::int64_t now) {
    std::int64_t peak = Peak.load(std::memory_order_relaxed);
    while (now > peak && !Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
}

void* MemAlloc(std::size_t size) {
    void* block = std::malloc(size);
    if (block) {
        const auto usable = static_cast<std::int64_t>(malloc_usable_size(block));
        RaisePeak(Outstanding.fetch_add(usable, std::memory_order_relaxed) + usable);
    }
    return block;
}

void MemFree(void* block) {
    if (!block) return;
    auto size = static_cast<std::int64_t>(malloc_usable_size(block));
    std::free(block);
    if (size > 0) Outstanding.fetch_sub(size, std::memory_order_relaxed);
}

std::int64_t BytesOutstanding() { return Outstanding.load(std::memory_order_relaxed); }
void ResetBytesOutstanding() {
    Outstanding.store(0, std::memory_order_relaxed);
    Peak.store(0, std::memory_order_relaxed);
}

std::int64_t PeakBytesOutstanding() { return Peak.load(std::memory_order_relaxed); }
void ResetPeakBytesOutstanding() { Peak.store(Outstanding.load(std::memory_order_relaxed), std::memory_order_relaxed); }

void* Counted::operator new(std::size_t size) noexcept { return MemAlloc(size); }

void Counted::operator delete(void* block) noexcept { MemFree(block); }

}  // namespace kq
