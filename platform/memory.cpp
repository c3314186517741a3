#include "platform/memory.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace kq {

namespace {
// The count is kept in slots, each on a cache line of its own, every thread
// always in the same one: with one counter, threads that allocate at once
// would pass its cache line from core to core at every allocation. A block
// freed by another thread is taken off that thread's slot, so a slot may go
// below zero; the sum of the slots is exact. 64 bits wide: blocks of 2 GiB
// and more must not wrap the sum.
constexpr unsigned SlotCount = 64;
struct alignas(64) Slot {
    std::atomic<std::int64_t> outstanding{0};
    // The most `outstanding` has been since the last reset. Their sum is the
    // process's peak while one thread allocates (the others' slots stand
    // still), and never less than it.
    std::atomic<std::int64_t> peak{0};
};
Slot Slots[SlotCount];
std::atomic<unsigned> NextSlot{0};

Slot& ThisThreadsSlot() {
    thread_local Slot* slot = nullptr;
    if (!slot) slot = &Slots[NextSlot.fetch_add(1, std::memory_order_relaxed) % SlotCount];
    return *slot;
}

void RaisePeak(Slot& slot, std::int64_t now) {
    std::int64_t peak = slot.peak.load(std::memory_order_relaxed);
    while (now > peak && !slot.peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
}  // namespace

void* MemAlloc(std::size_t size) {
    void* block = std::malloc(size);
    if (block) {
        const auto usable = static_cast<std::int64_t>(malloc_usable_size(block));
        Slot& slot = ThisThreadsSlot();
        RaisePeak(slot, slot.outstanding.fetch_add(usable, std::memory_order_relaxed) + usable);
    }
    return block;
}

void MemFree(void* block) {
    if (!block) return;
    auto size = static_cast<std::int64_t>(malloc_usable_size(block));
    std::free(block);
    if (size > 0) ThisThreadsSlot().outstanding.fetch_sub(size, std::memory_order_relaxed);
}

std::int64_t BytesOutstanding() {
    std::int64_t sum = 0;
    for (const Slot& slot : Slots) sum += slot.outstanding.load(std::memory_order_relaxed);
    return sum;
}

void ResetBytesOutstanding() {
    for (Slot& slot : Slots) {
        slot.outstanding.store(0, std::memory_order_relaxed);
        slot.peak.store(0, std::memory_order_relaxed);
    }
}

std::int64_t PeakBytesOutstanding() {
    std::int64_t sum = 0;
    for (const Slot& slot : Slots) sum += slot.peak.load(std::memory_order_relaxed);
    return sum;
}

void ResetPeakBytesOutstanding() {
    for (Slot& slot : Slots) slot.peak.store(slot.outstanding.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void* Counted::operator new(std::size_t size) noexcept { return MemAlloc(size); }

void Counted::operator delete(void* block) noexcept { MemFree(block); }

}  // namespace kq
