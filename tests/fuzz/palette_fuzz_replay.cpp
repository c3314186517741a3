// The palette target's replay driver: seeds are palette files of the sizes
// the loaders decide on (a pal.dat of 768 bytes and one short of it, colour
// maps of whole and broken lengths, PL2s with and without a map, with bytes
// after the last map); mutations cut and grow them across those sizes.
#include <cstdint>
#include <cstdio>

#include "tests/fuzz/replay_support.h"

namespace {

kq::fuzz::Bytes Pattern(std::size_t size, std::uint32_t step) {
    kq::fuzz::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * step + i / 256);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<kq::fuzz::Bytes> seeds = {
        Pattern(768, 7),  Pattern(767, 3),         Pattern(3 * 256, 5),        Pattern(300, 9),
        Pattern(255, 1),  Pattern(1024 + 256, 13), Pattern(1024 + 255, 17),    Pattern(1023, 11),
        Pattern(1024, 2), Pattern(8 * 256, 19),    Pattern(1024 + 4 * 256 + 39, 23),
    };
    return kq::fuzz::RunSeededReplay(argc, argv, {"palette_fuzz_replay", seeds, {}, 2048, 0x9A1E7001});
}
