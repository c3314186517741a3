#include "platform/memory.h"

#include <malloc.h>

#include <cstdlib>

namespace kq {

namespace {
std::int32_t Outstanding = 0;
}

void* MemAlloc(std::size_t size) {
    void* block = std::malloc(size);
    if (block) Outstanding += static_cast<std::int32_t>(malloc_usable_size(block));
    return block;
}

void MemFree(void* block) {
    if (!block) return;
    auto size = static_cast<std::int32_t>(malloc_usable_size(block));
    std::free(block);
    if (size > 0) Outstanding -= size;
}

std::int32_t BytesOutstanding() { return Outstanding; }
void ResetBytesOutstanding() { Outstanding = 0; }

void* Counted::operator new(std::size_t size) noexcept { return MemAlloc(size); }

void Counted::operator delete(void* block) noexcept { MemFree(block); }

}  // namespace kq
