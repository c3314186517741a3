#include "ui/window_allocation.h"

#include "platform/memory.h"

namespace kq {

namespace {
bool NextWindowObjectOnHeap = false;
}

void* MemAllocWindowObject(std::size_t size) {
    NextWindowObjectOnHeap = true;
    void* block = MemAlloc(size);
    // Without an object the mark would fall to whichever window comes next.
    if (!block) NextWindowObjectOnHeap = false;
    return block;
}

bool TakeWindowObjectMark() {
    const bool marked = NextWindowObjectOnHeap;
    NextWindowObjectOnHeap = false;
    return marked;
}

}  // namespace kq
