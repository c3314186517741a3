// Drives the COF fuzz target without libFuzzer: the shared seeded replay
// over a few valid COF files written with the test writer (see
// replay_support.h for the command line).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/replay_support.h"
#include "tests/support/cof_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kq::test::CofLayerSpec;
using kq::test::CofSpec;

// The target's creature has a head (0, DCC) and a torso (1, DC6) of class HTH.
std::vector<Bytes> BuildSeeds() {
    std::vector<Bytes> seeds;
    CofSpec one;
    one.layers = {{0}};
    seeds.push_back(kq::test::BuildCof(one));
    CofSpec eight;
    eight.directions = 8;
    eight.frames = 3;
    eight.layers = {{1}, {0, 1, 1, 1, 3}, {2}};
    seeds.push_back(kq::test::BuildCof(eight));
    CofSpec four;
    four.directions = 4;
    four.frames = 2;
    four.layers = {{0, 0, 0, 1, 2}, {1}};
    for (int n = 0; n < 4 * 2; ++n) four.drawOrder.insert(four.drawOrder.end(), {std::uint8_t(n % 2), std::uint8_t(1 - n % 2)});
    seeds.push_back(kq::test::BuildCof(four));
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    // Tokens: the target's weapon class, and layer records that name its
    // head and torso.
    return kq::fuzz::RunSeededReplay(argc, argv,
                                     {"cof_fuzz_replay", BuildSeeds(),
                                      {"HTH", std::string("\x00\x01\x01\x00\x00HTH\x00", 9),
                                       std::string("\x01\x00\x00\x01\x03HTH\x00", 9)},
                                      2048, 0xC0F00001});
}
