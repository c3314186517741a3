#pragma once
// The process-wide state the level views read: the level tables, the level
// type chosen last and the progress bar that a long tile load steps. The
// application loads the tables at start-up.
#include <memory>

#include "archive/text_table.h"
#include "platform/window_types.h"

namespace kq {

// "data\global\excel\lvlprest.txt" and "data\global\excel\lvltypes.txt";
// null when not loaded.
extern std::unique_ptr<TextTable> LevelPresetTable;
extern std::unique_ptr<TextTable> LevelTypeTable;
// "data\global\excel\levels.txt": a preset's LevelId gives its LevelType.
extern std::unique_ptr<TextTable> LevelsTable;
// The level type chosen last in the DS1 viewer's list; 1 at start.
extern int CurrentLevelType;
// The bar (control 1090) of the progress dialog open during a tile load, or 0.
extern Hwnd ActiveProgressBar;

}  // namespace kq
