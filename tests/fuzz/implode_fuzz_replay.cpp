// The implode target's replay driver: seeds are text, binary and sound-like
// data behind the byte that picks the mode and the dictionary size.
#include "tests/fuzz/compression_seeds.h"

namespace {

std::vector<kq::fuzz::Bytes> BuildSeeds() {
    std::vector<kq::fuzz::Bytes> seeds;
    std::uint8_t settings = 0;
    for (const kq::fuzz::Bytes& source : kq::fuzz::SeedSources()) {
        for (int k = 0; k < 6; ++k) {
            kq::fuzz::Bytes seed = source;
            seed.insert(seed.begin(), settings++);
            seeds.push_back(seed);
        }
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    return kq::fuzz::RunSeededReplay(argc, argv, {"implode_fuzz_replay", BuildSeeds(), {}, 4096, 0x1A901DE5});
}
