// The demo act's tile sets and level maps: a town with paved and grassy
// floors, stone walls in several orientations, red roofs, trees and the
// shadows they cast. Floors and roofs are isometric blocks, walls, trees
// and shadows run-length blocks.
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/level_builder.h"
#include "tools/demo/demo_content.h"
#include "tools/demo/sprite_canvas.h"

namespace kq::demo {
namespace {

using test::BlockPicture;
using test::BuiltTileBlock;
using test::BuiltDs1;
using test::BuiltTile;
using test::Ds1Cell;

// A value for each pixel of a tile; 0 leaves it transparent. (x, y) are
// relative to the tile's anchor for standing tiles, to the diamond's top-left
// corner for floors and roofs.
using Painter = std::function<std::uint8_t(int x, int y)>;

constexpr int GrassRamp = 13;
constexpr int EarthRamp = 9;
constexpr int StoneRamp = 0;
constexpr int SandRamp = 10;
constexpr int RoofRamp = 8;
constexpr int LeafRamp = 14;

constexpr int WallHeight = 96;

// A tile of 160 x 80 in 25 isometric blocks of 32 x 15.
std::vector<BuiltTileBlock> DiamondBlocks(const Painter& paint) {
    std::vector<BuiltTileBlock> blocks;
    for (int sy = 0; sy < 5; ++sy)
        for (int sx = 0; sx < 5; ++sx) {
            const int bx = 64 + (sx - sy) * 16;
            const int by = (sx + sy) * 8;
            BlockPicture picture(15, std::vector<std::uint8_t>(32));
            for (int r = 0; r < 15; ++r)
                for (int c = 0; c < 32; ++c) picture[r][c] = paint(bx + c, by + r);
            blocks.push_back(test::IsometricBlock(bx, by, picture));
        }
    return blocks;
}

// Run-length blocks of 32 x 32 over columns 0 .. 159 and rows top .. bottom
// - 1 (relative to the anchor); blocks with no pixel are left out.
std::vector<BuiltTileBlock> StandingBlocks(int top, int bottom, const Painter& paint) {
    std::vector<BuiltTileBlock> blocks;
    for (int by = top; by < bottom; by += 32)
        for (int bx = 0; bx < 160; bx += 32) {
            BlockPicture picture(32, std::vector<std::uint8_t>(32));
            bool ink = false;
            for (int r = 0; r < 32; ++r)
                for (int c = 0; c < 32; ++c) {
                    const int y = by + r;
                    picture[r][c] = y < bottom ? paint(bx + c, y) : 0;
                    ink = ink || picture[r][c] != 0;
                }
            if (ink) blocks.push_back(test::RunLengthBlock(bx, by, picture));
        }
    return blocks;
}

BuiltTile Floor(int mainIndex, int subIndex, const Painter& paint, int rarity = 0) {
    BuiltTile t;
    t.orientation = 0;
    t.mainIndex = mainIndex;
    t.subIndex = subIndex;
    t.rarity = rarity;
    t.height = -80;
    t.width = 160;
    t.blocks = DiamondBlocks(paint);
    return t;
}

BuiltTile Standing(int orientation, int mainIndex, int subIndex, int top, const Painter& paint) {
    BuiltTile t;
    t.orientation = orientation;
    t.mainIndex = mainIndex;
    t.subIndex = subIndex;
    t.width = 160;
    t.blocks = StandingBlocks(top, 0, paint);
    t.height = t.blocks.empty() ? 0 : t.blocks.front().y - (t.blocks.back().y + 32);
    return t;
}

// Small deterministic noise.
int Noise(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h >> 16) & 0xFF);
}

// Isometric grid coordinates of a floor pixel, 0 .. 160 across each side.
int AlongRight(int x, int y) { return x + 2 * y - 80; }
int AlongLeft(int x, int y) { return 2 * y - x + 80; }

std::uint8_t Paving(int x, int y, int ramp) {
    const int a = AlongRight(x, y), b = AlongLeft(x, y);
    if (((a % 32) + 32) % 32 < 3 || ((b % 32) + 32) % 32 < 3) return Colour(ramp, 4);
    const int stone = ((a + 320) / 32 * 7 + (b + 320) / 32 * 3) % 4;
    return Colour(ramp, 8 + stone + (Noise(x, y) % 3 == 0 ? 1 : 0));
}

std::uint8_t Grass(int x, int y, int tint) {
    const int n = Noise(x, y);
    if (n < 18) return Colour(EarthRamp, 6);
    return Colour(GrassRamp, 5 + tint + n % 4);
}

// The base line of a wall along the diamond's upper-left edge (x 0 .. 80)
// or upper-right edge (x 80 .. 160), relative to the anchor.
int LeftEdge(int x) { return -40 - x / 2; }
int RightEdge(int x) { return -80 + (x - 80) / 2; }

std::uint8_t Bricks(int x, int y, int base, int light) {
    const int h = base - y;  // height above the floor
    if (h <= 0 || h > WallHeight) return 0;
    if (h > WallHeight - 4) return Colour(SandRamp, 12 + light);  // the coping
    const int course = h / 12;
    const int offset = course % 2 == 0 ? 0 : 10;
    if (h % 12 == 0 || (x + offset) % 20 == 0) return Colour(StoneRamp, 4 + light);
    return Colour(SandRamp, 6 + light + (Noise(x / 3, h / 4) % 3));
}

std::uint8_t LeftWall(int x, int y) { return x < 80 ? Bricks(x, y, LeftEdge(x), 0) : 0; }
std::uint8_t RightWall(int x, int y) { return x >= 80 ? Bricks(x, y, RightEdge(x), 2) : 0; }

// A shadow along the upper-left edge of the floor, dithered so the floor
// shows through.
std::uint8_t WallShadow(int x, int y) {
    if (x >= 160 || y >= 0 || y < -80) return 0;
    const int b = AlongLeft(x, y + 80);
    const int a = AlongRight(x, y + 80);
    if (a < 0 || a > 160 || b < 0 || b > 56) return 0;
    return (x + y) % 2 == 0 ? Colour(StoneRamp, 1) : 0;
}

std::uint8_t TreeShadow(int x, int y) {
    const int dx = x - 104, dy = (y + 32) * 2;
    if (dx * dx + dy * dy > 44 * 44) return 0;
    return (x + y) % 2 == 0 ? Colour(StoneRamp, 1) : 0;
}

std::uint8_t Tree(int x, int y) {
    // Trunk from the cell's centre up, crown above.
    if (x >= 76 && x < 84 && y > -90 && y <= -36) return Colour(EarthRamp, 3 + (x - 76) / 3);
    const int dx = x - 80, dy = y + 120;
    if (dx * dx + dy * dy * 2 < 46 * 46) {
        const int light = (dx < 0 ? 2 : 0) + (dy < 0 ? 2 : 0);
        return Colour(LeafRamp, 4 + light + Noise(x / 2, y / 2) % 4);
    }
    return 0;
}

std::uint8_t RoofTiles(int x, int y) {
    const int a = AlongRight(x, y);
    if (((a % 16) + 16) % 16 < 2) return Colour(RoofRamp, 3);
    return Colour(RoofRamp, 7 + (AlongLeft(x, y) / 8) % 2 + (Noise(x, y) % 5 == 0 ? 1 : 0));
}

}  // namespace

Bytes MakeTownFloorDt1() {
    std::vector<BuiltTile> tiles = {
        Floor(0, 0, [](int x, int y) { return Paving(x, y, StoneRamp); }),
        Floor(0, 1, [](int x, int y) { return Grass(x, y, 0); }),
        Floor(0, 2, [](int x, int y) { return Grass(x, y, 2); }),
        Floor(0, 3, [](int x, int y) { return Paving(x, y, SandRamp); }),
        // A rarer grass with flowers: found only by search, not by the floor index.
        Floor(0, 1, [](int x, int y) { return Noise(x, y) < 6 ? Colour(11, 13) : Grass(x, y, 0); }, 1),
    };
    const test::LevelBytes bytes = test::BuildDt1(tiles);
    return Bytes(bytes.begin(), bytes.end());
}

Bytes MakeTownWallsDt1() {
    const int top = LeftEdge(0) - 40 - WallHeight - 8;  // -184: blocks from -192
    std::vector<BuiltTile> tiles = {
        Standing(1, 0, 0, top - 8, LeftWall),
        Standing(2, 0, 0, top - 8, RightWall),
        // The upper corner: its right part, then its left part.
        Standing(3, 0, 0, top - 8, RightWall),
        Standing(4, 0, 0, top - 8, LeftWall),
        // Low walls along both edges, for garden walls and fences.
        Standing(5, 0, 0, top - 8, [](int x, int y) { return LeftEdge(x) - y < 32 ? LeftWall(x, y) : 0; }),
        Standing(6, 0, 0, top - 8, [](int x, int y) { return RightEdge(x) - y < 32 ? RightWall(x, y) : 0; }),
    };
    BuiltTile roof = Floor(0, 0, RoofTiles);
    roof.orientation = 15;
    roof.roofHeight = WallHeight;
    tiles.push_back(roof);
    const test::LevelBytes bytes = test::BuildDt1(tiles);
    return Bytes(bytes.begin(), bytes.end());
}

Bytes MakeTownTreesDt1() {
    std::vector<BuiltTile> tiles = {
        Standing(14, 0, 0, -192, Tree),
        Standing(13, 0, 0, -96, WallShadow),
        Standing(13, 1, 0, -96, TreeShadow),
    };
    const test::LevelBytes bytes = test::BuildDt1(tiles);
    return Bytes(bytes.begin(), bytes.end());
}

namespace {

struct LevelPlan {
    int columns, rows;
    std::vector<std::uint32_t> floor, walls, orientations, roofs, roofOrientations, trees, treeOrientations, shadow;
    LevelPlan(int c, int r)
        : columns(c), rows(r), floor(Cells()), walls(Cells()), orientations(Cells()), roofs(Cells()),
          roofOrientations(Cells()), trees(Cells()), treeOrientations(Cells()), shadow(Cells()) {}
    std::vector<std::uint32_t> Cells() const { return std::vector<std::uint32_t>(static_cast<std::size_t>(columns * rows)); }
    std::size_t At(int r, int c) const { return static_cast<std::size_t>(r * columns + c); }
    void Wall(int r, int c, int orientation) {
        walls[At(r, c)] = Ds1Cell(1, 0, 0);
        orientations[At(r, c)] = static_cast<std::uint32_t>(orientation);
    }
    void Shadow(int r, int c, int mainIndex) { shadow[At(r, c)] = Ds1Cell(1, 0, mainIndex, test::Ds1ShadowBit); }
    // A low garden wall along the upper-right edges of row r.
    void Fence(int r, int c0, int c1) {
        for (int c = c0; c <= c1; ++c) Wall(r, c, 6);
    }
    void TreeAt(int r, int c) {
        trees[At(r, c)] = Ds1Cell(1, 0, 0);
        treeOrientations[At(r, c)] = 14;
        Shadow(r, c, 1);
    }
    // A closed house on rows r0 .. r1 and columns c0 .. c1 with its roof.
    void House(int r0, int c0, int r1, int c1) {
        for (int r = r0; r <= r1; ++r) Wall(r, c0, 1);
        for (int c = c0; c <= c1; ++c) Wall(r0, c, 2);
        Wall(r0, c0, 3);
        // The front walls stand in the cells in front of the house.
        for (int r = r0; r <= r1; ++r) Wall(r, c1 + 1, 1);
        for (int c = c0; c <= c1; ++c) Wall(r1 + 1, c, 2);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                roofs[At(r, c)] = Ds1Cell(1, 0, 0);
                roofOrientations[At(r, c)] = 15;
            }
        for (int r = r0; r <= r1; ++r) Shadow(r, c1 + 1, 0);
    }
};

Bytes Encode(const LevelPlan& plan, int version) {
    BuiltDs1 level;
    level.version = version;
    level.columns = plan.columns;
    level.rows = plan.rows;
    level.act = 1;
    level.tagType = 0;
    level.files = {"data\\global\\tiles\\Demo\\Town\\floor.tg1", "data\\global\\tiles\\Demo\\Town\\walls.tg1"};
    level.walls = {plan.walls, plan.roofs, plan.trees};
    level.orientations = {plan.orientations, plan.roofOrientations, plan.treeOrientations};
    level.floors = {plan.floor};
    level.shadow = plan.shadow;
    // Objects and paths follow the layers in real maps; they are not read.
    level.trailer = Bytes(16, 0);
    const test::LevelBytes bytes = test::BuildDs1(level);
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

Bytes MakeTownSquareDs1() {
    LevelPlan plan(12, 12);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            const bool square = r >= 3 && r <= 9 && c >= 3 && c <= 9;
            const int sub = square ? 0 : (Noise(r, c) % 3 == 0 ? 2 : 1);
            plan.floor[plan.At(r, c)] = Ds1Cell(1, sub, 0);
        }
    for (int i = 4; i <= 8; ++i) plan.floor[plan.At(6, i)] = Ds1Cell(1, 3, 0);
    plan.House(4, 4, 5, 6);
    plan.TreeAt(1, 2);
    plan.TreeAt(2, 9);
    plan.TreeAt(9, 1);
    plan.TreeAt(10, 10);
    return Encode(plan, 18);
}

Bytes MakeTownLaneDs1() {
    LevelPlan plan(14, 6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 14; ++c) plan.floor[plan.At(r, c)] = Ds1Cell(1, r >= 2 && r <= 3 ? 3 : 1, 0);
    plan.House(0, 1, 0, 3);
    plan.House(0, 7, 0, 9);
    plan.Fence(2, 0, 5);
    plan.Fence(2, 10, 13);
    for (int c = 2; c < 12; c += 3) plan.TreeAt(5, c);
    return Encode(plan, 7);
}

}  // namespace kq::demo
