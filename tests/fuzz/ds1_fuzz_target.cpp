// Fuzz target for DS1 files: parses the bytes as a Ds1File with a small
// tile set of every kind, checks the layers against the file, and draws the
// whole map into a small target around a few anchors.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "level/ds1_file.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/level_builder.h"

namespace {

[[noreturn]] void Stop(const char* what, int number) {
    std::fprintf(stderr, "ds1 fuzz target: %s (%d)\n", what, number);
    std::abort();
}

// Built on the first call and kept, so every input meets the same tile file.
const kq::test::LevelBytes& Tiles() {
    using namespace kq::test;
    static const LevelBytes bytes = [] {
        const BlockPicture solid(15, std::vector<std::uint8_t>(32, 9));
        std::vector<BuiltTile> tiles;
        // Nine orientations with three main indexes each make 27 tiles; only orientation 0 gets an
        // isometric block.
        for (int o : {0, 1, 3, 4, 10, 13, 15, 18, 19})
            for (int m = 0; m < 3; ++m)
                tiles.push_back(BuiltTile{.orientation = o, .mainIndex = m, .subIndex = 0,
                                          .blocks = {o == 0 ? IsometricBlock(0, 0, solid) : RunLengthBlock(0, -32, solid)}});
        return BuildDt1(tiles);
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    ScopedRecordingMessageBoxes boxes;
    Ds1File map("fuzz.ds1", std::span<const std::uint8_t>(data, size));
    std::vector<std::unique_ptr<Dt1File>> files;
    files.push_back(std::make_unique<Dt1File>("tiles.dt1", Tiles()));
    map.SetTileFiles(std::move(files));
    // Damage does not end the run: a map with a fault goes through the same checks and is still
    // drawn.
    if (!boxes->Shown().empty()) Stop("the reader showed a message", 0);
    // Stops unless the damage text and the fault are both present or both absent.
    if (map.Damage().empty() != !map.Problem()) Stop("damage and its fault disagree", 0);
    const std::size_t cells = static_cast<std::size_t>(map.Columns()) * static_cast<std::size_t>(map.Rows());
    // Each cell must be backed by at least four input bytes: a 10 by 10 map needs 400.
    if (map.Columns() < 0 || map.Rows() < 0 || cells * 4 > size) Stop("more cells than the file holds", map.Columns());
    if (map.WallLayerCount() > 4 || map.FloorLayerCount() > 2) Stop("layer counts", map.WallLayerCount());
    // A wall layer may be empty; otherwise it has four entries a cell, 24 for a 3 by 2 map.
    for (int w = 0; w < map.WallLayerCount(); ++w)
        if (!map.WallLayer(w).empty() && map.WallLayer(w).size() != cells * 4) Stop("wall layer size", w);
    DibBitmap target(64, 48, 8);
    target.Fill(0);
    // Columns 0 and 32 are the target's left edge and middle, while -4000 lies far outside it.
    for (const std::int64_t x : {std::int64_t{0}, std::int64_t{32}, std::int64_t{-4000}})
        map.DrawMap(target, x, 24, TileClip{0, 0, 64, 48}, DrawingColors{});
    return 0;
}
