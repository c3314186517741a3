#pragma once
// Small tile sets and level tables for the level tests: one tile of each
// kind, each a single run-length or isometric block of one value, so that a
// drawn map shows which tile went where.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "archive/text_table.h"
#include "level/level_state.h"
#include "tests/support/level_builder.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"

namespace kq::test {

inline BlockPicture SolidPicture(int rows, std::uint8_t value) {
    return BlockPicture(static_cast<std::size_t>(rows), std::vector<std::uint8_t>(32, value));
}

// A floor: one isometric block at the diamond's top corner.
inline BuiltTile FloorTile(int mainIndex, int subIndex, std::uint8_t value, int rarity = 0) {
    return BuiltTile{.orientation = 0, .mainIndex = mainIndex, .subIndex = subIndex, .rarity = rarity,
                     .blocks = {IsometricBlock(64, 0, SolidPicture(15, value)),
                                IsometricBlock(64, 64, SolidPicture(15, value))}};
}

// A wall-like tile of the orientation: a 32 x 24 run-length block above the anchor.
inline BuiltTile StandingTile(int orientation, int mainIndex, int subIndex, std::uint8_t value, int roofHeight = 0) {
    return BuiltTile{.roofHeight = roofHeight, .height = -24, .width = 160, .orientation = orientation,
                     .mainIndex = mainIndex, .subIndex = subIndex,
                     .blocks = {RunLengthBlock(48, -24, SolidPicture(24, value)),
                                RunLengthBlock(80, -24, SolidPicture(12, value))}};
}

inline std::unique_ptr<TextTable> MakeTable(const std::string& text) {
    MemBlock data = AllocBlock(text.size());
    std::memcpy(data.get(), text.data(), text.size());
    return std::make_unique<TextTable>(TextTable::FromBytes("test.txt", std::move(data), static_cast<std::uint32_t>(text.size())));
}

// "id", "Name" and "File 1" .. "File 32" for level type rows: row 0 None,
// then the given rows, each a list of files.
inline std::string LevelTypesText(const std::vector<std::vector<std::string>>& types) {
    std::string text = "Name\tId";
    for (int i = 1; i <= 32; ++i) text += "\tFile " + std::to_string(i);
    text += "\r\nNone\t0\r\n";
    int id = 1;
    for (const auto& files : types) {
        text += "Type" + std::to_string(id) + "\t" + std::to_string(id);
        for (int i = 0; i < 32; ++i) text += "\t" + (i < static_cast<int>(files.size()) ? files[static_cast<std::size_t>(i)] : std::string("0"));
        text += "\r\n";
        ++id;
    }
    return text;
}

struct PresetRow {
    std::string name;
    std::vector<std::string> files;
    int mask;
};

inline std::string LevelPresetsText(const std::vector<PresetRow>& presets) {
    std::string text = "Name\tDef\tFile1\tFile2\tFile3\tFile4\tFile5\tFile6\tDt1Mask\r\nNone\t0\r\n";
    int def = 1;
    for (const PresetRow& p : presets) {
        text += p.name + "\t" + std::to_string(def);
        for (int i = 0; i < 6; ++i) text += "\t" + (i < static_cast<int>(p.files.size()) ? p.files[static_cast<std::size_t>(i)] : std::string("0"));
        text += "\t" + std::to_string(p.mask) + "\r\n";
        ++def;
    }
    return text;
}

// A mod folder as the working directory with local files on, put back
// after, and the level state the tests hand the maps and viewers.
class LevelFolder {
public:
    LevelFolder() : cwd_(dir_.path()), useLocal_(UseLocalFiles) { UseLocalFiles = 1; }
    ~LevelFolder() { UseLocalFiles = useLocal_; }
    LevelFolder(const LevelFolder&) = delete;
    LevelFolder& operator=(const LevelFolder&) = delete;

    // A file at its game path ("data\global\tiles\...").
    void Put(const std::string& gamePath, const LevelBytes& bytes) {
        std::string local = gamePath;
        for (char& c : local)
            if (c == '\\') c = '/';
        WriteFile(dir_.path(local), bytes);
    }
    void Tables(const std::string& types, const std::string& presets, const std::string& levels = "") {
        state.typeTable = MakeTable(types);
        state.presetTable = MakeTable(presets);
        if (!levels.empty()) state.levelsTable = MakeTable(levels);
    }

    // The tables of Tables and the level type chosen last.
    LevelState state;

private:
    TempDir dir_;
    ScopedWorkingDirectory cwd_;
    int useLocal_;
};

}  // namespace kq::test
