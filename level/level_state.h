#pragma once
// What the level views share while a program runs: the level tables read
// from the game and the level type chosen last. Its owner (the desktop
// program's state in app/, a quillet command) reads the tables into it and
// hands it to what needs it; nothing in level/ holds one.
#include <memory>

#include "archive/text_table.h"

namespace kq {

struct LevelState {
    // "data\global\excel\lvlprest.txt" and "data\global\excel\lvltypes.txt";
    // null when not loaded.
    std::unique_ptr<TextTable> presetTable;
    std::unique_ptr<TextTable> typeTable;
    // "data\global\excel\levels.txt": a preset's LevelId gives its LevelType.
    std::unique_ptr<TextTable> levelsTable;
    // The level type chosen last in the DS1 viewer's list; 1 at start. It
    // applies to every map opened afterwards that does not tell its own.
    int currentLevelType = 1;
};

}  // namespace kq
