#pragma once
// The counting allocator: every block and object of ours is counted in
// BytesOutstanding, which the program reports at exit when not zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace kq {

void* MemAlloc(std::size_t size);
void MemFree(void* block);

// Bytes currently held through MemAlloc, by the blocks' actual sizes.
std::int64_t BytesOutstanding();
void ResetBytesOutstanding();
// The most BytesOutstanding has been since the last reset: what a piece of
// work cost at its worst, for checks that input cannot make us allocate
// more than it justifies. Exact while one thread allocates; with several at
// once never less than the true peak.
std::int64_t PeakBytesOutstanding();
void ResetPeakBytesOutstanding();

struct MemFreeDeleter {
    void operator()(void* block) const { MemFree(block); }
};
using MemBlock = std::unique_ptr<std::uint8_t[], MemFreeDeleter>;

inline MemBlock AllocBlock(std::size_t size) {
    return MemBlock(static_cast<std::uint8_t*>(MemAlloc(size == 0 ? 1 : size)));
}

// A new block holding a copy of the bytes; null when memory is lacking.
inline MemBlock CopyToBlock(const std::uint8_t* bytes, std::size_t size) {
    MemBlock block = AllocBlock(size);
    if (block && size > 0) std::memcpy(block.get(), bytes, size);
    return block;
}

// A file's bytes in one counted block, copied whole: a CountedVector built
// from a range copies its elements one at a time.
class CountedBytes {
public:
    CountedBytes() = default;
    explicit CountedBytes(std::span<const std::uint8_t> bytes)
        : block_(bytes.empty() ? nullptr : CopyToBlock(bytes.data(), bytes.size())), size_(block_ ? bytes.size() : 0) {}
    // Takes over a block of `size` bytes.
    CountedBytes(MemBlock block, std::size_t size) : block_(std::move(block)), size_(block_ ? size : 0) {}
    std::span<const std::uint8_t> Span() const { return {block_.get(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    MemBlock block_;
    std::size_t size_ = 0;
};

// A standard allocator over MemAlloc, for containers whose memory should be
// counted too.
template <class T>
struct CountingAllocator {
    using value_type = T;
    CountingAllocator() = default;
    template <class U>
    CountingAllocator(const CountingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* block = MemAlloc(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { MemFree(block); }
    template <class U>
    bool operator==(const CountingAllocator<U>&) const noexcept { return true; }
};

template <class T>
using CountedVector = std::vector<T, CountingAllocator<T>>;

// Objects that derive from Counted are allocated through MemAlloc; a failed
// allocation makes the new-expression yield null instead of throwing.
struct Counted {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

}  // namespace kq
