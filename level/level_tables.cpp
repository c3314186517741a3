/*
 * Loads the level tables and answers from them which preset, level type and tile files belong to a
 * map. LoadLevelTables fills a LevelState, whose tables the other functions then take by
 * reference. FindPreset yields a map's preset, ChooseLevelType its level type, and LevelTypeFiles
 * turns that type and the preset's dt1 mask into game paths. The row searches move the cursor kept
 * inside the TextTable, so a caller cannot count on its selected row staying put.
 */
#include "level/level_tables.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii_case.h"

namespace kq {

namespace {

constexpr std::string_view TilesFolder = "data\\global\\tiles\\";

// "C:\d2\Data\Global\Tiles\ACT1\TOWN\Floor.tg1" and "Act1/Town/floor.dt1"
// both become "act1/town/floor": below the last "tiles" folder, lower case,
// forward slashes, without the extension.
std::string TileFileKey(std::string_view name) {
    std::string key(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    for (char& c : key) c = AsciiLower(c);
    // The slash test keeps a folder such as "subtiles/" from passing for "tiles/", whose six
    // characters are erased with everything before them.
    if (const std::size_t tiles = key.rfind("tiles/"); tiles != std::string::npos &&
                                                       (tiles == 0 || key[tiles - 1] == '/'))
        key.erase(0, tiles + 6);
    const std::size_t dot = key.rfind('.');
    // A dot with a slash after it belongs to a folder, so "act1.5/floor" stays whole.
    if (dot != std::string::npos && key.find('/', dot) == std::string::npos) key.resize(dot);
    return key;
}

std::unique_ptr<TextTable> LoadTable(const GameFileSource& files, const char* path, std::vector<Fault>& warnings) {
    auto table = std::make_unique<TextTable>(LoadTextTable(files, path));
    // A table that is not there at all reads as no bytes.
    if (table->dataSize > 0)
        if (auto empty = NoDataRowsFault(*table)) warnings.push_back(std::move(*empty));
    return table;
}

}  // namespace

std::vector<Fault> LoadLevelTables(const GameFileSource& files, LevelState& into) {
    std::vector<Fault> warnings;
    into.presetTable = LoadTable(files, LevelPresetPath, warnings);
    into.typeTable = LoadTable(files, LevelTypePath, warnings);
    into.levelsTable = LoadTable(files, LevelsPath, warnings);
    return warnings;
}

void ReleaseLevelTables(LevelState& state) {
    state.levelsTable.reset();
    state.typeTable.reset();
    state.presetTable.reset();
}

// The first row with the id wins; a LevelType of 0 there looks the same to the caller as no row.
int LevelTypeOfLevel(TextTable& levels, int levelId) {
    if (!levels.SelectRow(0)) return 0;
    for (; !levels.AtEnd(); levels.NextRow())
        if (levels.GetText("Id") && levels.GetInt("Id") == levelId) return levels.GetInt("LevelType");
    return 0;
}

int LevelTypeNamingMostFiles(TextTable& types, std::span<const std::string> ds1Files) {
    std::vector<std::string> wanted;
    for (const std::string& name : ds1Files)
        if (!name.empty()) wanted.push_back(TileFileKey(name));
    int best = 0, bestCount = 0;
    if (wanted.empty() || !types.SelectRow(0)) return 0;
    for (int row = 0; !types.AtEnd(); types.NextRow(), ++row) {
        int count = 0;
        for (const std::string& key : wanted) {
            for (int i = 1; i <= 32; ++i) {
                char column[16];
                std::snprintf(column, sizeof column, "File %d", i);
                const char* file = types.GetText(column);
                if (file && file[0] && TileFileKey(file) == key) {
                    ++count;
                    // A file named by two columns of the same type counts once.
                    break;
                }
            }
        }
        // Data row n is level type n, as LevelTypeFiles reads it.
        if (count > bestCount) {
            // A tie keeps the lower row: counts 3, 5, 5 in rows 1 to 3 give type 2.
            best = row;
            bestCount = count;
        }
    }
    return best;
}

int ChooseLevelType(TextTable* types, TextTable* levels, const PresetChoice& preset,
                    std::span<const std::string> ds1Files, int fallback) {
    // A type of 0 from the level is no answer, and the search goes on with the tile files.
    if (preset.found && preset.levelId != 0 && levels)
        if (const int type = LevelTypeOfLevel(*levels, preset.levelId); type > 0) return type;
    if (types)
        if (const int type = LevelTypeNamingMostFiles(*types, ds1Files); type > 0) return type;
    return fallback;
}

std::string PresetRelativePath(std::string_view gamePath) {
    // The folder is cut off by its length of 18 characters without being compared, so the path
    // must already start with it; a path no longer than that gives an empty string.
    std::string relative(gamePath.size() > TilesFolder.size() ? gamePath.substr(TilesFolder.size()) : "");
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative;
}

// Tests the row the table stands on and leaves the cursor there, as the loop in FindPreset relies
// on.
bool PresetNamesFile(TextTable& presets, std::string_view relativePath) {
    for (int i = 1; i <= 6; ++i) {
        char column[8];
        std::snprintf(column, sizeof column, "file%d", i);
        const char* name = presets.GetText(column);
        if (name && EqualNoCase(name, relativePath)) return true;
    }
    return false;
}

PresetChoice FindPreset(TextTable& presets, std::string_view gamePath) {
    return FindPreset(presets, gamePath, [](const char*, const char*) {});
}

std::vector<std::string> LevelTypeFiles(TextTable& types, int levelType, int dt1Mask) {
    // The size stays 32 whatever is found, so that entry i keeps matching mask bit i.
    std::vector<std::string> files(32);
    if (!types.SelectRow(levelType)) return files;
    for (int i = 0; i < 32; ++i) {
        // Unsigned, so that bit 31 can be tested like the rest. Mask 5 reads "File 1" and "File 3"
        // into entries 0 and 2; mask -1 reads all 32.
        if (!(static_cast<std::uint32_t>(dt1Mask) & (1u << i))) continue;
        char column[16];
        std::snprintf(column, sizeof column, "File %d", i + 1);
        const char* name = types.GetText(column);
        // A cell that begins with '0' stands for no file.
        if (!name || name[0] == '\0' || name[0] == '0') continue;
        std::string path = std::string(TilesFolder) + name;
        std::replace(path.begin(), path.end(), '/', '\\');
        files[static_cast<std::size_t>(i)] = path;
    }
    return files;
}

}  // namespace kq
