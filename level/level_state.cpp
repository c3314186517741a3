/*
 * Holds three table pointers, null until filled, and a level type starting at 1.
 */
#include "level/level_state.h"

namespace kq {

std::unique_ptr<TextTable> LevelPresetTable;
std::unique_ptr<TextTable> LevelTypeTable;
std::unique_ptr<TextTable> LevelsTable;
int CurrentLevelType = 1;
Hwnd ActiveProgressBar = 0;

}  // namespace kq
