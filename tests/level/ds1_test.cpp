// DS1 level maps: the layout of every version, the cell drawing order, the
// map drawn pixel for pixel as its tiles placed by hand, the level tables
// that name the tile files, tiles no file holds, and damaged maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "level/ds1_file.h"
#include "level/level_state.h"
#include "level/level_tables.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "tests/level/level_fixtures.h"
#include "tests/support/locator_files.h"

namespace kq {
namespace {

using test::BuildDs1;
using test::BuildDt1;
using test::BuiltDs1;
using test::BuiltTile;
using test::Ds1Cell;
using test::FloorTile;
using test::StandingTile;

// Builds small DS1 maps and DT1 tile sets in memory, loads them, and checks which tiles a cell
// draws, in what order and on which pixels. Level gives an empty description, the test fills its
// layers, Map loads it with one tile set, and Drawn reduces a cell's draw list to comparable
// pairs. Layers are stored row by row, so entry n is row n / columns, column n % columns, and a
// zero entry places nothing. Faults are read from the map object, while the fixture's recorder
// shows that the reader opened no box itself. The last two tests reach the tile files through the
// level tables instead.
constexpr std::uint8_t Background = 200;

// Sets only the version and size; a test adds the layers it needs, each with columns * rows
// entries.
BuiltDs1 Level(int version, int columns, int rows) {
    BuiltDs1 level;
    level.version = version;
    level.columns = columns;
    level.rows = rows;
    return level;
}

// The built bytes die when this returns, so the tests rely on the Dt1File keeping what it needs of
// them.
std::unique_ptr<Dt1File> TileSet(const std::vector<BuiltTile>& tiles) {
    const test::LevelBytes bytes = BuildDt1(tiles);
    return std::make_unique<Dt1File>("data\\global\\tiles\\test.dt1", bytes);
}

// Takes over the tile set and hands it to the map as its only file, which is why tests reach it as
// TileFile(0).
std::unique_ptr<Ds1File> Map(const BuiltDs1& level, std::unique_ptr<Dt1File> tiles) {
    const test::LevelBytes bytes = BuildDs1(level);
    auto map = std::make_unique<Ds1File>("data\\global\\tiles\\test.ds1", bytes);
    std::vector<std::unique_ptr<Dt1File>> files;
    files.push_back(std::move(tiles));
    map->SetTileFiles(std::move(files));
    return map;
}

// The tiles of a cell's draw list, by Main Index and Orientation.
std::vector<std::pair<int, int>> Drawn(const Ds1File& map, int row, int column) {
    // The pairs keep the order of the draw list, so comparing with a literal vector checks the
    // drawing order as well as the content.
    std::vector<std::pair<int, int>> out;
    for (const CellDrawEntry& e : map.Cell(row, column)) out.emplace_back(e.tile->mainIndex, e.tile->orientation);
    return out;
}

// One tile of each kind the cell order tells apart. The order here matters: the pixel test picks
// tiles by position, 0 and 1 floors, 2 shadow, 3 wall, 4 roof, 5 lower wall. Each is painted in
// its own value from 11 to 16, so a pixel shows which tile it came from.
std::vector<BuiltTile> EveryKind() {
    return {FloorTile(1, 0, 11),
            FloorTile(1, 1, 12),
            StandingTile(13, 2, 0, 13),
            StandingTile(1, 3, 0, 14),
            StandingTile(15, 4, 0, 15, 16),
            StandingTile(19, 5, 0, 16)};
}

// The desktop's box for a map's own fault; "" for a sound map.
std::string BoxText(const Ds1File& map) {
    const auto problem = map.Problem();
    return problem ? DesktopMessageFor(*problem).text : std::string();
}

// Gives each test its own recorder, so a box opened in one test cannot be counted in another.
class Ds1Test : public ::testing::Test {
protected:
    ScopedRecordingMessageBoxes boxes;
};

TEST_F(Ds1Test, MapDrawsAsItsTilesPlacedByHand) {
    BuiltDs1 level = Level(18, 3, 2);
    level.floors = {std::vector<std::uint32_t>(6)};
    // The sub index alternates like a chessboard: n = 4 is row 1, column 1, and (1 + 1) % 2 = 0
    // picks floor tile 0, while n = 5 gives (1 + 2) % 2 = 1.
    for (int n = 0; n < 6; ++n) level.floors[0][n] = Ds1Cell(1, (n / 3 + n % 3) % 2, 1);
    level.walls = {std::vector<std::uint32_t>(6), std::vector<std::uint32_t>(6)};
    level.orientations = {std::vector<std::uint32_t>(6), std::vector<std::uint32_t>(6)};
    // The wall and the roof share cell 1 but lie in different wall layers, since one layer holds a
    // single entry per cell. The kind of each comes from the matching entry of its orientation
    // layer.
    level.walls[0][1] = Ds1Cell(1, 0, 3);  // row 0, column 1: a wall under a roof
    level.orientations[0][1] = 1;
    level.walls[1][1] = Ds1Cell(1, 0, 4);
    level.orientations[1][1] = 15;
    level.walls[0][5] = Ds1Cell(1, 0, 5);  // row 1, column 2: a lower wall
    level.orientations[0][5] = 19;
    level.shadow = std::vector<std::uint32_t>(6);
    level.shadow[3] = Ds1Cell(1, 0, 2, test::Ds1ShadowBit);  // row 1, column 0
    // The tile numbers used for the picture by hand depend on EveryKind being the whole tile set.
    const auto map = Map(level, TileSet(EveryKind()));
    EXPECT_EQ(map->MissingTiles(), 0);

    DibBitmap drawn(600, 400, 8), expected(600, 400, 8);
    // Both pictures start from the same value, which no tile uses (theirs run from 11 to 16), so
    // an unpainted pixel cannot pass for a painted one.
    drawn.Fill(Background);
    expected.Fill(Background);
    const TileClip clip{0, 0, 600, 400};
    map->DrawMap(drawn, 300, 250, clip, DrawingColors{});

    // By hand: with h = rows / 2 = 1 and g = columns / 2 = 1, cell (r, c) has
    // its anchor at x + (c - r) 80 - 80, y + (c + r) 40 - 80 + 4; within a
    // cell lower walls, floors, shadows, walls, roofs.
    const Dt1File& tiles = *map->TileFile(0);
    // Cell (0, 0) gets x = 300 - 80 = 220 and y = 250 - 80 + 4 = 174; cell (1, 2) gets x = 300 +
    // 80 - 80 = 300 and y = 250 + 120 - 80 + 4 = 294.
    auto place = [&](int r, int c, int tile) {
        DrawTile(tiles.GetTile(tile), expected, 300 + (c - r) * 80 - 80, 250 + (c + r) * 40 - 80 + 4, clip, DrawingColors{});
    };
    // Cells are placed row by row, and the order counts wherever the pictures of neighbouring
    // cells overlap, because the later tile covers the earlier one.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // The lower wall goes down before the floor of its own cell, so the floor covers it
            // where they meet.
            if (r == 1 && c == 2) place(r, c, 5);
            // The same parity as in the floor layer above, so the tile number equals the sub index
            // stored for the cell.
            place(r, c, (r + c) % 2);
            if (r == 1 && c == 0) place(r, c, 2);
            // Wall first, then roof, though both belong to this one cell; swapping them would
            // change any pixel they share.
            if (r == 0 && c == 1) {
                place(r, c, 3);
                place(r, c, 4);
            }
        }
    std::map<int, int> counts;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            // Stops at the first difference, since one misplaced tile would otherwise report
            // thousands of pixels. Each bitmap is indexed with its own stride.
            ASSERT_EQ(drawn.Bits()[y * drawn.Stride() + x], expected.Bits()[y * expected.Stride() + x])
                << "at " << x << ", " << y;
            ++counts[drawn.Bits()[y * drawn.Stride() + x]];
        }
    // Two pictures that both miss a tile would still be equal, so each tile value must also appear
    // at least once.
    for (int value = 11; value <= 16; ++value) EXPECT_GT(counts[value], 0) << "value " << value;
}

TEST_F(Ds1Test, CellOrderPutsLowerWallsFirstAndRoofsLast) {
    BuiltDs1 level = Level(18, 1, 1);
    level.floors = {{Ds1Cell(200, 0, 1)}, {Ds1Cell(200, 1, 1)}};
    // The wall layers run against the drawing order, with roof, wall and lower wall in layers 0, 1
    // and 2, so the expected list cannot come from simply walking the layers. The roof and lower
    // wall have priority 1, below the floors' 200, yet one must come last and the other first.
    level.walls = {{Ds1Cell(1, 0, 4)}, {Ds1Cell(255, 0, 3)}, {Ds1Cell(1, 0, 5)}};
    level.orientations = {{15}, {1}, {19}};
    level.shadow = {Ds1Cell(255, 0, 2, test::Ds1ShadowBit)};
    const auto map = Map(level, TileSet(EveryKind()));
    // Floors of both layers in layer order; the shadow before the wall of
    // the same priority; the roof after all, whatever its priority.
    const std::vector<std::pair<int, int>> want = {{5, 19}, {1, 0}, {1, 0}, {2, 13}, {3, 1}, {4, 15}};
    EXPECT_EQ(Drawn(*map, 0, 0), want);
    // Both floors show as {1, 0} in the pairs, so only the sub index tells layer 0 from layer 1.
    EXPECT_EQ(map->Cell(0, 0)[1].tile->subIndex, 0);
    EXPECT_EQ(map->Cell(0, 0)[2].tile->subIndex, 1);
}

TEST_F(Ds1Test, WallRulesFindStandInsCornersAndSkipSpecialAndHiddenEntries) {
    std::vector<BuiltTile> tiles = EveryKind();
    tiles.push_back(StandingTile(19, 6, 0, 17));  // only a lower wall of sub 0
    tiles.push_back(StandingTile(3, 7, 0, 18));   // a corner, and the tile after it
    tiles.push_back(StandingTile(4, 8, 0, 19));
    tiles.push_back(StandingTile(10, 9, 0, 20));  // special
    tiles.push_back(StandingTile(1, 11, 0, 21));  // main index 11
    BuiltDs1 level = Level(18, 6, 1);
    // Each column tries one rule. Column 0 asks for orientation 18, main index 6, sub index 3,
    // which the set lacks, and gets the lower wall 19 with sub index 0 instead. Column 1 is a
    // corner of orientation 3, column 2 the special orientation 10, column 3 a hidden wall and
    // column 4 a wall with an extra flag bit.
    level.walls = {{Ds1Cell(1, 3, 6), Ds1Cell(1, 0, 7), Ds1Cell(1, 0, 9), Ds1Cell(1, 0, 3, test::Ds1Hidden),
                    Ds1Cell(1, 0, 11, 0x04), 0}};
    level.orientations = {{18, 3, 10, 1, 1, 0}};
    level.floors = {{0, 0, 0, Ds1Cell(1, 0, 1), 0, Ds1Cell(1, 0, 1, test::Ds1Hidden)}};
    level.shadow = {0, 0, 0, 0, 0, Ds1Cell(1, 0, 2, test::Ds1ShadowBit | test::Ds1Hidden)};
    const auto map = Map(level, TileSet(tiles));
    EXPECT_EQ(Drawn(*map, 0, 0), (std::vector<std::pair<int, int>>{{6, 19}}));
    // The cell names only main index 7. The second tile has main index 8, so it is taken for its
    // place after the corner tile and not looked up by the cell's own index.
    EXPECT_EQ(Drawn(*map, 0, 1), (std::vector<std::pair<int, int>>{{7, 3}, {8, 4}}));
    // The set does hold a tile for this entry, so the empty list comes from the orientation and
    // not from a failed search.
    EXPECT_TRUE(Drawn(*map, 0, 2).empty());
    // A hidden wall is not drawn; the floor of its cell is.
    EXPECT_EQ(Drawn(*map, 0, 3), (std::vector<std::pair<int, int>>{{1, 0}}));
    // Bit 2 of byte 3 is a flag, not part of the main index.
    EXPECT_EQ(Drawn(*map, 0, 4), (std::vector<std::pair<int, int>>{{11, 1}}));
    // A hidden floor is left out; a shadow has no hidden flag.
    EXPECT_EQ(Drawn(*map, 0, 5), (std::vector<std::pair<int, int>>{{2, 13}}));
    EXPECT_EQ(map->MissingTiles(), 0);
}

TEST_F(Ds1Test, TileNoFileHoldsIsCountedAndNotDrawn) {
    BuiltDs1 level = Level(18, 2, 1);
    // Column 0 has a floor the set holds and a wall it lacks; column 1 has a floor and a shadow it
    // lacks. That makes three missing entries, one in each kind of layer.
    level.floors = {{Ds1Cell(1, 0, 1), Ds1Cell(1, 9, 40)}};
    level.walls = {{Ds1Cell(1, 0, 33), 0}};
    level.orientations = {{1, 0}};
    level.shadow = {0, Ds1Cell(1, 0, 50, test::Ds1ShadowBit)};
    const auto map = Map(level, TileSet(EveryKind()));
    EXPECT_EQ(map->MissingTiles(), 3);
    // The missing wall does not take the floor of the same cell with it.
    EXPECT_EQ(Drawn(*map, 0, 0), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_TRUE(Drawn(*map, 0, 1).empty());
}

// One file version with the layer counts and tag type to build it with; the counts are also what
// the reader must report.
struct VersionCase {
    int version;
    int wallLayers;
    int floorLayers;
    int tagType;
};

TEST_F(Ds1Test, EachVersionReadsOrSkipsItsOptionalSections) {
    // Two floor layers appear only in the rows for 16 and 17, and a nonzero tag type only from
    // version 10 on. A new row must keep to two floor layers, because the floor layer number is
    // used as sub index and EveryKind has floors 0 and 1 only.
    const VersionCase cases[] = {
        {1, 1, 1, 0},  {3, 1, 1, 0},  {4, 2, 1, 0},  {7, 3, 1, 0},  {8, 1, 1, 0},  {9, 2, 1, 0},
        {10, 1, 1, 1}, {12, 4, 1, 2}, {13, 1, 1, 0}, {14, 2, 1, 1}, {15, 1, 1, 0}, {16, 1, 2, 0},
        {17, 2, 2, 2}, {18, 4, 1, 1},
    };
    for (const VersionCase& c : cases) {
        BuiltDs1 level = Level(c.version, 2, 2);
        level.act = 3;
        level.tagType = c.tagType;
        // Two names of different lengths, so a reader that steps over them by a wrong distance
        // would not find the layers at the right place.
        level.files = {"data\\global\\tiles\\x.dt1", "y.tg1"};
        // Each wall layer puts the same wall in row 0, column 1 with a priority one higher than
        // the last, so the cell's list must hold exactly one {3, 1} per layer read.
        for (int w = 0; w < c.wallLayers; ++w) {
            level.walls.push_back({0, Ds1Cell(1 + w, 0, 3), 0, 0});
            level.orientations.push_back({0, 1, 0, 0});
        }
        for (int f = 0; f < c.floorLayers; ++f) level.floors.push_back({Ds1Cell(1, static_cast<std::uint8_t>(f), 1), 0, 0, 0});
        level.shadow = {0, 0, Ds1Cell(1, 0, 2, test::Ds1ShadowBit), 0};
        // Misread, the tag layer and what follows the layers would show as tiles.
        level.tag = std::vector<std::uint32_t>(4, Ds1Cell(1, 0, 3));
        level.trailer = test::LevelBytes(64, 0x31);
        const auto map = Map(level, TileSet(EveryKind()));
        // Adds the version to the failures below, which would otherwise not say which row of the
        // table failed.
        SCOPED_TRACE("version " + std::to_string(c.version));
        EXPECT_TRUE(map->Damage().empty()) << map->Damage();
        EXPECT_EQ(map->Columns(), 2);
        EXPECT_EQ(map->Rows(), 2);
        EXPECT_EQ(map->WallLayerCount(), c.wallLayers);
        EXPECT_EQ(map->FloorLayerCount(), c.floorLayers);
        EXPECT_EQ(Drawn(*map, 0, 0).size(), static_cast<std::size_t>(c.floorLayers));
        EXPECT_EQ(Drawn(*map, 0, 1), (std::vector<std::pair<int, int>>(static_cast<std::size_t>(c.wallLayers), {3, 1})));
        EXPECT_EQ(Drawn(*map, 1, 0), (std::vector<std::pair<int, int>>{{2, 13}}));
        // Only the tag layer has a value here, and it looks like a wall, so an empty list shows
        // that it was not taken for a drawn layer.
        EXPECT_TRUE(Drawn(*map, 1, 1).empty());
        EXPECT_EQ(map->MissingTiles(), 0);
    }
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(Ds1Test, LayerCountsBeyondTheFormatShowNoMap) {
    BuiltDs1 level = Level(18, 2, 2);
    // Five is one above the limit of four. The walls and their orientations must grow together, as
    // each wall layer has its own orientation layer.
    level.walls = std::vector<std::vector<std::uint32_t>>(5);
    level.orientations = std::vector<std::vector<std::uint32_t>>(5);
    level.floors = {{}};
    const auto walls = Map(level, TileSet(EveryKind()));
    // A refused map is recognised by its zero size, not by an exception.
    EXPECT_EQ(walls->Columns(), 0);
    // The reader shows nothing; the desktop says the map's fault.
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(BoxText(*walls), "Damaged DS1 file data\\global\\tiles\\test.ds1: 5 wall layers (at most 4); no map is shown.");

    // Back to an allowed wall count, so that the three floor layers are the fault reported this
    // time.
    level.walls.resize(1);
    level.orientations.resize(1);
    level.floors = std::vector<std::vector<std::uint32_t>>(3);
    const auto floors = Map(level, TileSet(EveryKind()));
    EXPECT_EQ(floors->Columns(), 0);
    EXPECT_NE(BoxText(*floors).find("3 floor layers"), std::string::npos);

    test::LevelBytes huge = BuildDs1(Level(18, 2, 2));
    // Bytes 4 to 7 become the little-endian number 0x0FFFFFFF, or 268,435,455. It stays positive
    // as a signed 32-bit value, so a test for negative sizes alone would let it through.
    huge[4] = huge[5] = huge[6] = 0xFF;
    huge[7] = 0x0F;
    const Ds1File wide("wide.ds1", huge);
    EXPECT_EQ(wide.Columns(), 0);
    EXPECT_NE(BoxText(wide).find("cells"), std::string::npos) << BoxText(wide);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(Ds1Test, LayersPastTheEndAreReportedAndThoseInsideDraw) {
    BuiltDs1 level = Level(18, 2, 2);
    level.walls = {{Ds1Cell(1, 0, 3), 0, 0, 0}};
    level.orientations = {{1, 0, 0, 0}};
    level.floors = {{Ds1Cell(1, 0, 1), 0, 0, 0}};
    test::LevelBytes bytes = BuildDs1(level);
    // A layer is 2 * 2 cells of 4 bytes, 16 bytes in all. The layers lie in the order wall,
    // orientation, floor, shadow, so cutting 24 bytes leaves two whole layers and half of the
    // floor.
    bytes.resize(bytes.size() - 16 - 8);  // the shadow layer and half the floor gone
    auto map = std::make_unique<Ds1File>("cut.ds1", bytes);
    std::vector<std::unique_ptr<Dt1File>> files;
    files.push_back(TileSet(EveryKind()));
    map->SetTileFiles(std::move(files));
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(BoxText(*map), "Damaged DS1 file cut.ds1: the file ends after 2 of its 4 layers; the layers it holds are shown.");
    EXPECT_EQ(map->Columns(), 2);
    // The floor entry of this cell lies in the half still present, but a layer cut short is
    // dropped as a whole, so only the wall remains.
    EXPECT_EQ(Drawn(*map, 0, 0), (std::vector<std::pair<int, int>>{{3, 1}}));

    // These cuts leave too little for any layer: 0 bytes is an empty file, and 6 ends inside the
    // number at bytes 4 to 7. The result must be an empty map, with no read past the given span.
    for (std::size_t size : {std::size_t{0}, std::size_t{6}, std::size_t{30}}) {
        const Ds1File cut("cut.ds1", std::span<const std::uint8_t>(bytes.data(), size));
        EXPECT_EQ(cut.Columns(), 0) << size;
    }
}

TEST(LevelTables, PresetNamingTheMapInAnyFileColumnSetsTheMask) {
    // The second row names the map only in its fourth file column, after three columns filled with
    // "0", so looking at the first column alone would miss it.
    auto presets = test::MakeTable(test::LevelPresetsText({{"First", {"act1/a.ds1"}, 3},
                                                           {"Second", {"0", "0", "0", "Act1/Town/Square.ds1"}, 5},
                                                           {"Third", {"act1/b.ds1"}, 7}}));
    std::vector<std::string> rows;
    // The path differs from the table in case, in its slashes and in the leading folders, and must
    // still match.
    const PresetChoice choice = FindPreset(*presets, "data\\global\\tiles\\ACT1\\town\\square.DS1",
                                           [&](const char* def, const char* name) {
                                               rows.push_back(std::string(def) + "," + name);
                                           });
    EXPECT_EQ(choice.dt1Mask, 5);
    EXPECT_EQ(choice.preset, 2);
    // The callback sees the third row too, so the walk goes on to the end of the table after the
    // match in row 2.
    EXPECT_EQ(rows, (std::vector<std::string>{"1,First", "2,Second", "3,Third"}));
    const PresetChoice none = FindPreset(*presets, "data\\global\\tiles\\act9\\other.ds1");
    // Without a match the mask is -1, which has each bit set and so selects all tile files, and
    // the preset falls back to 1.
    EXPECT_EQ(none.dt1Mask, -1);
    EXPECT_EQ(none.preset, 1);

    auto types = test::MakeTable(test::LevelTypesText({{"A/a.dt1", "A/b.dt1", "A/c.dt1"}, {"B/x.dt1"}}));
    // Mask 5 is binary 101: bits 0 and 2 select the first and third names. An unselected name
    // stays in the list as an empty string, so an index keeps meaning the same column.
    const std::vector<std::string> files = LevelTypeFiles(*types, 1, 5);
    EXPECT_EQ(files[0], "data\\global\\tiles\\A\\a.dt1");
    EXPECT_EQ(files[1], "");
    EXPECT_EQ(files[2], "data\\global\\tiles\\A\\c.dt1");
    // Thirty empty entries and the two names make 32, one for each bit of the mask.
    EXPECT_EQ(std::count(files.begin(), files.end(), std::string()), 30);
    EXPECT_EQ(LevelTypeFiles(*types, 2, -1)[0], "data\\global\\tiles\\B\\x.dt1");
}

TEST_F(Ds1Test, LoadingTheLevelTypesFilesReportsMissingOnesAndDrawsTheRest) {
    test::LevelFolder folder;
    folder.Tables(test::LevelTypesText({{"A/a.dt1", "A/b.dt1", "A/c.dt1"}}), test::LevelPresetsText({}));
    folder.Put("data\\global\\tiles\\A\\a.dt1", BuildDt1({FloorTile(1, 0, 11)}));
    // This file exists but is left out of the first mask, which separates a file not asked for
    // from one that cannot be found.
    folder.Put("data\\global\\tiles\\A\\b.dt1", BuildDt1({StandingTile(1, 3, 0, 14)}));
    BuiltDs1 level = Level(18, 1, 1);
    level.floors = {{Ds1Cell(1, 0, 1)}};
    level.walls = {{Ds1Cell(1, 0, 3)}};
    level.orientations = {{1}};
    const test::LevelBytes bytes = BuildDs1(level);
    Ds1File map("data\\global\\tiles\\A\\m.ds1", bytes);
    map.LoadLevelTiles(1, 0b101, test::LocatorFiles(), folder.state.typeTable.get());  // a.dt1 and the missing c.dt1
    // No box per file: the map names its missing files in one warning,
    // which the viewer shows once.
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(map.MissingFiles(), 1);
    // Only c.dt1 is listed: b.dt1 was not selected, so it is not reported.
    EXPECT_EQ(map.MissingFilePaths(), (std::vector<std::string>{"data\\global\\tiles\\A\\c.dt1"}));
    ASSERT_TRUE(map.MissingFilesFault());
    EXPECT_EQ(map.MissingFilesFault()->severity, FaultSeverity::Warning);
    EXPECT_NE(map.MissingFilesFault()->detail.find("data\\global\\tiles\\A\\c.dt1"), std::string::npos);
    // One tile was found, so the fault for a map without any tile stays unset even though a file
    // is missing.
    EXPECT_FALSE(map.NoTileFoundFault());
    ASSERT_TRUE(map.TileFile(0));
    EXPECT_EQ(map.TileFile(0)->path, "data\\global\\tiles\\A\\a.dt1");
    // File numbers follow the columns of the table, so the unselected b.dt1 leaves an empty place
    // at 1.
    EXPECT_FALSE(map.TileFile(1));
    EXPECT_EQ(Drawn(map, 0, 0), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(map.MissingTiles(), 1);  // the wall's file is not in the mask
    map.LoadLevelTiles(1, -1, test::LocatorFiles(), folder.state.typeTable.get());
    // The second load replaces the first one's draw lists: the floor appears once, not twice, and
    // the wall now has its file.
    EXPECT_EQ(Drawn(map, 0, 0), (std::vector<std::pair<int, int>>{{1, 0}, {3, 1}}));
}

}  // namespace
}  // namespace kq
