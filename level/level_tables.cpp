/*
 * Turns table rows into file choices: a map path is reduced to the form the presets use and
 * matched against their file columns, and a level type's row and a mask become a list of tile
 * paths.
 */
#include "level/level_tables.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii_case.h"

namespace kq {

namespace {

constexpr std::string_view TilesFolder = "data\\global\\tiles\\";

}  // namespace

std::string PresetRelativePath(std::string_view gamePath) {
    // The folder is cut off by length, not compared; a path no longer than it gives an empty
    // string.
    std::string relative(gamePath.size() > TilesFolder.size() ? gamePath.substr(TilesFolder.size()) : "");
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative;
}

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
    std::vector<std::string> files(32);
    if (!types.SelectRow(levelType)) return files;
    for (int i = 0; i < 32; ++i) {
        // Tested as unsigned so that bit 31 works like the others: a mask of -1 selects all 32
        // columns.
        if (!(static_cast<std::uint32_t>(dt1Mask) & (1u << i))) continue;
        char column[16];
        std::snprintf(column, sizeof column, "File %d", i + 1);
        const char* name = types.GetText(column);
        if (!name || name[0] == '\0' || name[0] == '0') continue;
        std::string path = std::string(TilesFolder) + name;
        std::replace(path.begin(), path.end(), '/', '\\');
        // Stored at the bit's own index, so bit 3 fills entry 3 from "File 4" even when lower bits
        // are clear.
        files[static_cast<std::size_t>(i)] = path;
    }
    return files;
}

}  // namespace kq
