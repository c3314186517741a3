// Drives the DT1 or the DS1 fuzz target (LEVEL_FUZZ_DS1) without libFuzzer
// through the shared seeded replay: valid files from the test encoder of
// tiles and maps as seeds, then every file named on the command line.
//
//   dt1_fuzz_replay|ds1_fuzz_replay [count] [file-or-directory...]
//   ... --write-seeds DIR | --dump-round N FILE
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/replay_support.h"
#include "tests/support/level_builder.h"

namespace {

using kq::fuzz::Bytes;
using namespace kq::test;

// Fills rows of 32 pixels with a slanted pattern of holes: every fifth column is 0, and the holes
// move one column right with each row. With seed 1, row 0 has them at columns 3, 8, 13 and so on,
// row 1 at 4, 9, 14. The DS1 build never calls this, hence maybe_unused.
[[maybe_unused]] BlockPicture Pattern(int rows, int seed) {
    BlockPicture p(static_cast<std::size_t>(rows), std::vector<std::uint8_t>(32));
    // Other pixels are r + c + seed, at most 31 + 31 + 4 = 66 with the seeds used here, so none
    // wraps to 0 and becomes an extra hole.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 32; ++c) p[r][c] = static_cast<std::uint8_t>((r * 7 + c * 3 + seed) % 5 == 0 ? 0 : r + c + seed);
    return p;
}

std::vector<Bytes> BuildSeeds() {
    std::vector<Bytes> seeds;
#ifndef LEVEL_FUZZ_DS1
    seeds.push_back(BuildDt1({BuiltTile{.blocks = {IsometricBlock(0, 0, Pattern(15, 1)), IsometricBlock(32, 8, Pattern(15, 2))}}}));
    // One file of three tiles mixes both block encodings, and its last tile has no blocks at all.
    seeds.push_back(BuildDt1({BuiltTile{.roofHeight = 20, .height = -64, .width = 64, .orientation = 1,
                                        .blocks = {RunLengthBlock(0, -64, Pattern(32, 3)), RunLengthBlock(32, -32, Pattern(32, 4))}},
                              BuiltTile{.orientation = 15, .blocks = {IsometricBlock(16, 0, Pattern(15, 5))}},
                              BuiltTile{.orientation = 13, .blocks = {}}}));
    seeds.push_back(BuildDt1({BuiltTile{.blocks = {IsometricBlock(0, 0, Pattern(15, 6))}}}, 6));
#else
    for (int version : {3, 7, 10, 14, 18}) {
        BuiltDs1 level;
        level.version = version;
        level.columns = 3;
        level.rows = 2;
        // Versions 3 and 7 keep tag type 0, though the tag cells are filled for every version.
        level.tagType = version >= 10 ? 1 : 0;
        level.files = {"a.dt1", "b.dt1"};
        // Each layer lists 3 * 2 = 6 cells, so a change to columns or rows must resize them all.
        level.walls = {{Ds1Cell(1, 0, 1), 0, Ds1Cell(2, 0, 2), 0, 0, Ds1Cell(1, 0, 0)}, {0, Ds1Cell(1, 0, 1), 0, 0, 0, 0}};
        // Runs parallel to the walls: an orientation is nonzero exactly where the wall cell is,
        // here at 0, 2 and 5, then at 1.
        level.orientations = {{1, 0, 3, 0, 0, 19}, {0, 15, 0, 0, 0, 0}};
        level.floors = {{Ds1Cell(1, 0, 0), Ds1Cell(1, 0, 1), Ds1Cell(1, 0, 2), Ds1Cell(1, 0, 0), Ds1Cell(1, 0, 1), 0},
                        {Ds1Cell(3, 0, 1), 0, 0, 0, 0, 0}};
        level.shadow = {0, Ds1Cell(1, 0, 1, Ds1ShadowBit), 0, 0, 0, 0};
        level.tag = std::vector<std::uint32_t>(6, 7);
        level.trailer = {1, 2, 3, 4};
        seeds.push_back(BuildDs1(level));
    }
#endif
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef LEVEL_FUZZ_DS1
    // The define tested here also picks the seeds in BuildSeeds, so name and seeds switch
    // together.
    kq::fuzz::SeededReplay replay{"dt1_fuzz_replay", BuildSeeds(), {}, 65536, 0xD7100001};
#else
    kq::fuzz::SeededReplay replay{"ds1_fuzz_replay", BuildSeeds(), {}, 4096, 0xD5100001};
#endif
    return kq::fuzz::RunSeededReplay(argc, argv, replay);
}
