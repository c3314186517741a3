// The level tables (tab-separated text) and compiled .tbl string tables.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "archive/keyed_strings.h"
#include "tools/demo/demo_content.h"

namespace kq::demo {
namespace {

using Row = std::vector<std::string>;

// A separator row: the word alone in the first column, the other cells
// empty, as the game's tables mark where the expansion's rows begin.
const Row kExpansionSeparator = {"Expansion"};

// Every line carries all columns (missing cells become empty), cells split
// by tabs, lines ended by CR LF, the last line included.
Bytes WriteTextTable(const Row& header, const std::vector<Row>& rows) {
    std::string text;
    auto writeLine = [&](const Row& cells) {
        // The header's length drives the loop, not the row's: a short row such as the one-cell
        // separator is filled out with empty cells, and cells past the last header column would be
        // dropped without notice.
        for (std::size_t column = 0; column < header.size(); ++column) {
            // The tab goes before each cell but the first, so a line of n columns has n - 1 tabs
            // and no trailing one.
            if (column > 0) text += '\t';
            if (column < cells.size()) text += cells[column];
        }
        text += "\r\n";
    };
    writeLine(header);
    for (const Row& row : rows) writeLine(row);
    return Bytes(text.begin(), text.end());
}

// Tile and map files are named relative to data\global\tiles, with forward
// slashes; an unused file column holds "0".
Row FileColumns(std::vector<std::string> files, std::size_t columns) {
    // The resize pads a short list but would also cut one longer than `columns`. The list is taken
    // by value, so the caller's own stays as it was.
    files.resize(columns, "0");
    return files;
}

// One row of the level types table; `files` holds just the real names, and the padding to 32
// columns is added when the row is written.
struct LevelType {
    std::string name;
    int id;
    int act;
    bool expansion;
    std::vector<std::string> files;
};

// One row of the presets table. A `def` of 0 marks the placeholder row, which gets "0" in the
// columns that the other rows switch on.
struct LevelPreset {
    std::string name;
    int def;
    int levelId;
    int sizeX, sizeY;
    bool outdoors;
    bool expansion;
    std::vector<std::string> files;
    // In the rows below, the low n bits are set, n being the file count of the level type whose id
    // equals `levelId`: three files give 7, four give 15. Changing a type's file list means
    // looking at this too.
    int dt1Mask;
};

}  // namespace

Bytes MakeLevelTypesTable() {
    Row header = {"Name", "Id"};
    // Cells are matched to columns by position alone, so the rows below must be built in this
    // order: 2 + 32 + 3 = 37 columns.
    for (int i = 1; i <= 32; ++i) header.push_back("File " + std::to_string(i));
    header.insert(header.end(), {"Beta", "Act", "Expansion"});

    // Expansion types must stay together at the end, because the separator is written just once,
    // before the first of them.
    const std::vector<LevelType> types = {
        {"None", 0, 0, false, {}},
        {"Demo Town", 1, 1, false, {"Demo/Town/floor.dt1", "Demo/Town/walls.dt1", "Demo/Town/trees.dt1"}},
        {"Demo Fields", 2, 1, false,
         {"Demo/Fields/grass.dt1", "Demo/Fields/stones.dt1", "Demo/Fields/fence.dt1", "Demo/Town/trees.dt1"}},
        {"Demo Crypt", 3, 2, false, {"Demo/Crypt/floor.dt1", "Demo/Crypt/walls.dt1"}},
        {"Demo Harbour", 4, 5, true, {"Demo/Harbour/docks.dt1", "Demo/Harbour/water.dt1", "Demo/Town/walls.dt1"}},
        {"Demo Cliffs", 5, 5, true, {"Demo/Cliffs/rock.dt1", "Demo/Cliffs/snow.dt1"}},
    };

    std::vector<Row> rows;
    bool separated = false;
    for (const LevelType& type : types) {
        // Tested before the flag is updated: "Demo Harbour" finds it still false and gets the
        // separator above it, "Demo Cliffs" finds it true and gets none.
        if (type.expansion && !separated) rows.push_back(kExpansionSeparator);
        separated = separated || type.expansion;
        Row row = {type.name, std::to_string(type.id)};
        // Moving the strings out is fine here, as they belong to the padded copy and not to the
        // const `types`.
        for (std::string& file : FileColumns(type.files, 32)) row.push_back(std::move(file));
        row.insert(row.end(), {"0", std::to_string(type.act), type.expansion ? "1" : "0"});
        rows.push_back(std::move(row));
    }
    return WriteTextTable(header, rows);
}

Bytes MakeLevelPresetsTable() {
    // 16 + 6 + 3 = 25 columns, again matched to the row's cells by position.
    Row header = {"Name",  "Def",   "LevelId", "Populate", "Logicals", "Outdoors", "Animate", "KillEdge",
                  "FillBlanks", "SizeX", "SizeY", "AutoMap", "Scan", "Pops", "PopPad", "Files"};
    for (int i = 1; i <= 6; ++i) header.push_back("File" + std::to_string(i));
    header.insert(header.end(), {"Dt1Mask", "Beta", "Expansion"});

    const std::vector<LevelPreset> presets = {
        {"None", 0, 0, 0, 0, false, false, {}, 0},
        {"Demo Town Square", 1, 1, 24, 24, true, false, {"Demo/Town/square.ds1", "Demo/Town/lane.ds1"}, 7},
        {"Demo Fields", 2, 2, 32, 24, true, false, {"Demo/Fields/meadow.ds1", "Demo/Fields/meadow2.ds1"}, 15},
        {"Demo Crypt Hall", 3, 3, 16, 16, false, false, {"Demo/Crypt/hall.ds1"}, 3},
        {"Demo Harbour Docks", 4, 4, 40, 24, true, true, {"Demo/Harbour/docks.ds1"}, 7},
        {"Demo Cliff Path", 5, 5, 24, 40, true, true,
         {"Demo/Cliffs/path1.ds1", "Demo/Cliffs/path2.ds1", "Demo/Cliffs/path3.ds1", "Demo/Cliffs/path4.ds1"}, 3},
    };

    std::vector<Row> rows;
    bool separated = false;
    for (const LevelPreset& preset : presets) {
        if (preset.expansion && !separated) rows.push_back(kExpansionSeparator);
        separated = separated || preset.expansion;
        const bool real = preset.def != 0;
        // The last cell counts the files before padding: "Demo Cliff Path" writes 4, then its four
        // names and two "0" cells.
        Row row = {preset.name,
                   std::to_string(preset.def),
                   std::to_string(preset.levelId),
                   real ? "1" : "0",
                   real ? "1" : "0",
                   preset.outdoors ? "1" : "0",
                   "0",
                   "0",
                   real ? "1" : "0",
                   std::to_string(preset.sizeX),
                   std::to_string(preset.sizeY),
                   real ? "1" : "0",
                   "0",
                   "0",
                   "0",
                   std::to_string(preset.files.size())};
        for (std::string& file : FileColumns(preset.files, 6)) row.push_back(std::move(file));
        row.insert(row.end(), {std::to_string(preset.dt1Mask), "0", preset.expansion ? "1" : "0"});
        rows.push_back(std::move(row));
    }
    return WriteTextTable(header, rows);
}

// Built by the program's own writer, so the demo's tables are laid out
// as the game looks keys up.
Bytes MakeStringTable(std::span<const StringTableEntry> entries) {
    std::vector<KeyedString> strings;
    for (const StringTableEntry& e : entries) strings.push_back({std::string(e.key), std::string(e.text)});
    auto table = BuildStringTable("demo string table", strings);
    // A failed build gives an empty result, the one sign of failure a caller sees.
    return table ? Bytes(table->begin(), table->end()) : Bytes();
}

}  // namespace kq::demo
