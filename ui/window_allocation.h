#pragma once
// Window objects that delete themselves once their window is destroyed are
// allocated here: the allocation marks the next window object as living on
// the heap, and Window's constructor takes the mark. Only an object so marked
// asks the message loop to delete it.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace kq {

class Window;

// Sets the one-shot mark, then allocates through MemAlloc; null (and no mark
// left behind) when the allocation fails.
void* MemAllocWindowObject(std::size_t size);
// Answers the mark and clears it.
bool TakeWindowObjectMark();

// The object is freed with delete, which goes back through MemFree.
template <class T, class... A>
T* NewWindowObject(A&&... args) {
    static_assert(std::is_base_of_v<Window, T>);
    static_assert(alignof(T) <= alignof(std::max_align_t));
    void* block = MemAllocWindowObject(sizeof(T));
    if (!block) return nullptr;
    return ::new (block) T(std::forward<A>(args)...);
}

}  // namespace kq
