#pragma once
// What the level tables say about a map: the preset whose file columns name
// it (its dt1 mask and number), and the game paths of the tile files a level
// type lists.
#include <string>
#include <string_view>
#include <vector>

#include "archive/text_table.h"

namespace kq {

struct PresetChoice {
    int dt1Mask = -1;  // all 32 files when no preset names the map
    int preset = 1;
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
        }
        presets.NextRow();
    }
    return choice;
}

}  // namespace kq
