/*
 * Defines the shared level state; both tables start out null.
 */
#include "level/level_state.h"

namespace kq {

std::unique_ptr<TextTable> LevelPresetTable;
std::unique_ptr<TextTable> LevelTypeTable;
int CurrentLevelType = 1;
Hwnd ActiveProgressBar = 0;

}  // namespace kq
