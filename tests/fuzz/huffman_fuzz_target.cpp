// Fuzz target for HuffmanDecode: the bytes are one stream, decoded into a
// destination whose size the first byte picks: mostly 256 bytes, which reach
// every path of the adaptive tree at a fraction of the cost of a sector,
// sometimes a whole sector or a few bytes. The count must never exceed the
// room given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "archive/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static std::uint8_t destination[4096];
    const std::size_t room = data[0] < 0xE0 ? 256 : data[0] < 0xF0 ? sizeof destination : (data[0] - 0xF0) * 7;
    const std::uint32_t written =
        kq::HuffmanDecode(std::span<const std::uint8_t>(data + 1, size - 1), std::span<std::uint8_t>(destination, room));
    if (written > room) {
        std::fprintf(stderr, "huffman fuzz target: %u bytes written into %zu\n", written, room);
        std::abort();
    }
    return 0;
}
