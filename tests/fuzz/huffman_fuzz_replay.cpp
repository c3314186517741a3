// The Huffman target's replay driver: seeds are StormLib's Huffman streams
// of text, binary and sound (all table types come from mutating the first
// byte of the stream).
#include "tests/fuzz/compression_seeds.h"

namespace {

std::vector<kq::fuzz::Bytes> BuildSeeds() {
    std::vector<kq::fuzz::Bytes> seeds = kq::fuzz::SingleMethodSeeds(MPQ_COMPRESSION_HUFFMANN);
    for (kq::fuzz::Bytes& seed : seeds) seed.insert(seed.begin(), 0);
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    return kq::fuzz::RunSeededReplay(argc, argv, {"huffman_fuzz_replay", BuildSeeds(), {}, 4096, 0x4FF00001});
}
