/*
 * Wraps malloc and free and keeps a running total and its peak. Both sides ask malloc_usable_size,
 * so the amounts cancel out without a size stored beside the block.
 */
#include "platform/memory.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace kq {

namespace {
// 64 bits wide: blocks of 2 GiB and more must not wrap the sum.
std::int64_t Outstanding = 0;
std::int64_t Peak = 0;
}

void* MemAlloc(std::size_t size) {
    void* block = std::malloc(size);
    if (block) {
        Outstanding += static_cast<std::int64_t>(malloc_usable_size(block));
        Peak = std::max(Peak, Outstanding);
    }
    return block;
}

void MemFree(void* block) {
    if (!block) return;
    // Asked before the free, since a freed block may no longer be queried.
    auto size = static_cast<std::int64_t>(malloc_usable_size(block));
    std::free(block);
    if (size > 0) Outstanding -= size;
}

std::int64_t BytesOutstanding() { return Outstanding; }
void ResetBytesOutstanding() {
    Outstanding = 0;
    Peak = 0;
}

std::int64_t PeakBytesOutstanding() { return Peak; }
// Starts from what is held now, so the peak is not below the current total.
void ResetPeakBytesOutstanding() { Peak = Outstanding; }

void* Counted::operator new(std::size_t size) noexcept { return MemAlloc(size); }

void Counted::operator delete(void* block) noexcept { MemFree(block); }

}  // namespace kq
