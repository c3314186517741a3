#pragma once
// What the level tables say about a map: the preset whose file columns name
// it (its dt1 mask and number), and the game paths of the tile files a level
// type lists.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/game_file_source.h"
#include "archive/text_table.h"
#include "level/level_state.h"
#include "platform/fault.h"

namespace kq {

inline constexpr const char* LevelPresetPath = "data\\global\\excel\\lvlprest.txt";
inline constexpr const char* LevelTypePath = "data\\global\\excel\\lvltypes.txt";
inline constexpr const char* LevelsPath = "data\\global\\excel\\levels.txt";

// Reads the state's three tables anew through `files`, so that they follow
// the mod folder as every other file does. Answers the warnings for tables
// that are there but read as no data rows (a table that is missing is no
// warning: the game may lack it).
std::vector<Fault> LoadLevelTables(const GameFileSource& files, LevelState& into);
// Frees the three tables (the level type chosen last stays).
void ReleaseLevelTables(LevelState& state);

struct PresetChoice {
    int dt1Mask = -1;  // all 32 files when no preset names the map
    int preset = 1;
    bool found = false;  // a preset names the map
    int levelId = 0;     // its "LevelId"
};

// The map's path below "data\global\tiles\" with forward slashes, compared
// without regard to case with "file1" .. "file6" of every preset from data
// row 1 on; the last row that names it wins. Calls `each` with every row's
// "def" and "Name" in order.
template <typename EachRow>
PresetChoice FindPreset(TextTable& presets, std::string_view gamePath, EachRow each);
PresetChoice FindPreset(TextTable& presets, std::string_view gamePath);

// "data\global\tiles\" + column "File i+1" of the level type's row, with
// backslashes, for every bit i of the mask whose column names a file; an
// empty entry where it names none.
std::vector<std::string> LevelTypeFiles(TextTable& types, int levelType, int dt1Mask);

// The level type of level `levelId`: "LevelType" of the levels.txt row whose
// "Id" is that number; 0 when there is none.
int LevelTypeOfLevel(TextTable& levels, int levelId);

// The level type whose "File n" columns name most of the tile files a DS1
// lists itself (compared by their path below "tiles", without the
// extension and without regard to case, as the editors that wrote them used
// other drives, folders and endings); 0 when none names any.
int LevelTypeNamingMostFiles(TextTable& types, std::span<const std::string> ds1Files);

// The level type a map opens with: its preset's level through levels.txt;
// for a preset of LevelId 0, or none, the type naming most of the map's own
// tile files; else `fallback`.
int ChooseLevelType(TextTable* types, TextTable* levels, const PresetChoice& preset,
                    std::span<const std::string> ds1Files, int fallback);

// The map's path as the presets name it.
std::string PresetRelativePath(std::string_view gamePath);
bool PresetNamesFile(TextTable& presets, std::string_view relativePath);

template <typename EachRow>
PresetChoice FindPreset(TextTable& presets, std::string_view gamePath, EachRow each) {
    PresetChoice choice;
    const std::string relative = PresetRelativePath(gamePath);
    if (!presets.SelectRow(1)) return choice;
    while (!presets.AtEnd()) {
        each(presets.GetText("def"), presets.GetText("Name"));
        if (PresetNamesFile(presets, relative)) {
            choice.dt1Mask = presets.GetInt("dt1mask");
            choice.preset = presets.GetInt("def");
            choice.found = true;
            choice.levelId = presets.GetInt("LevelId");
        }
        presets.NextRow();
    }
    return choice;
}

}  // namespace kq
