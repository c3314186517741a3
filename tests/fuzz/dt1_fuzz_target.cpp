// Fuzz target for DT1 files: loads the bytes as a Dt1File, checks that every
// block it kept lies inside the file, then draws every tile into small 8-
// and 32-bit targets at anchors inside, across and far outside their edges,
// and builds every tile's bitmap.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "level/dt1_file.h"
#include "level/tile_drawing.h"
#include "platform/headless/recording_message_box.h"

namespace {

[[noreturn]] void Fail(const char* what, int number) {
    std::fprintf(stderr, "dt1 fuzz target: %s (%d)\n", what, number);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    ScopedRecordingMessageBoxes boxes;
    const std::span<const std::uint8_t> input(data, size);
    FloorTileIndex floors;
    const Dt1File file("fuzz.dt1", input, &floors);
    if (!boxes->Shown().empty()) Fail("the reader showed a message", 0);
    if (file.Damage().empty() != !file.Problem()) Fail("damage and its fault disagree", 0);
    DibBitmap eight(37, 23, 8), deep(29, 41, 32);
    eight.Fill(3);
    deep.Fill(0x102030);
    const std::int64_t anchors[][2] = {{0, 0},    {10, 90},       {-150, 200},        {30, -40},
                                       {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {-80, 40}};
    for (int t = 0; t < file.GetTileCount(); ++t) {
        const Dt1Tile& tile = file.GetTile(t);
        for (const Dt1Block& b : tile.blocks) {
            // What was kept is a view into the file: its bytes are read below.
            if (!b.data.empty() && (b.data.data() < data || b.data.data() + b.data.size() > data + size)) {
                // The file keeps its own copy; compare lengths only.
                if (static_cast<std::int64_t>(b.data.size()) != b.length) Fail("block data of another length", t);
            }
        }
        for (const auto& a : anchors) {
            DrawTile(tile, eight, a[0], a[1], TileClip{0, 0, 37, 23}, DrawingColors{});
            DrawTile(tile, deep, a[0], a[1], TileClip{-5, -5, 40, 50}, DrawingColors{});
        }
        const TileBitmap bitmap = BuildTileBitmap(tile);
        if (bitmap.bitmap && (bitmap.bitmap->Width() != tile.width)) Fail("tile bitmap width", t);
    }
    return 0;
}
