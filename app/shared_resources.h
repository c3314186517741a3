#pragma once
// What every view shares, loaded once the game data is open and released
// when the application ends: the act palettes, the current palette, the
// default PL2, the level tables and the small game font (SmallGameFont,
// viewers/game_font.h, where the viewers reach it). RunApplication loads
// them, shows the splash window, runs the message loop and releases them in
// reverse.
//
// A palette file that cannot be read gets a substitute, so drawing always
// has colours: an act palette a grey ramp (entry i is i, i, i), and the
// level colour map of a missing or short pal.pl2 the identity map.
#include <array>
#include <memory>

#include "archive/text_table.h"
#include "level/level_state.h"
#include "sprites/color_maps.h"
#include "sprites/palette.h"
#include "sprites/palette_choice.h"
#include "sprites/palette_files.h"

namespace kq {

class SplashWindow;

inline constexpr int ActCount = 5;
inline constexpr const char* ActPaletteFormat = "data\\global\\palette\\act%d\\pal.dat";
inline constexpr const char* DefaultPl2Path = "data\\global\\palette\\ACT1\\pal.pl2";
// Map 31 of a .pl2: the level colour map at start.
inline constexpr int DefaultLevelMapIndex = 31;

// The desktop program's process-wide state, in one object the application
// owns: what start-up loads and what the palette chooser chooses. Viewers
// and windows below app/ are handed the parts they read (the main window
// gives each viewer the palette choice); nothing below app/ holds it.
struct DesktopState {
    // Act 1 to act 5, 256 entries each at least. The palette choice's
    // default table points into act 1's; its palette is built from it.
    std::array<PaletteTable, ActCount> actPalettes;
    // The palette chooser's state: the chosen files and maps, the current
    // palette, the level colour map and the background index.
    PaletteChoice colors;
    // The level tables (read again whenever the mod folder's files may have
    // changed) and the level type chosen last in the DS1 viewer.
    LevelState levels;
};
DesktopState& Desktop();
// Empties the colours: no palette, no files, grey entries, the identity
// level map; what the application's end and the tests' do.
void ReleaseDesktopColors();

// The splash window, from start-up until the main window's initialisation
// deletes it; null otherwise.
extern SplashWindow* SplashWindowObject;

// What the program was started with; nothing reads them but the icon loader.
using InstanceHandle = const void*;
extern InstanceHandle ApplicationInstance;
extern int ApplicationShowState;

// The level tables and the default PL2 (whose blend tables composites are
// drawn through) read anew through the locator, so that they follow the mod
// folder as every other file does; the main window calls it whenever "Use
// Local Files", the source or the mod folder changes.
void ReadModFollowingResources();
// Everything read from the game at start read again for another game
// folder: the act palettes (colours back to a fresh start's), the level
// tables, the default PL2 and the small font.
void ReloadGameResources();

// The loop's quit code; -1 when the application object cannot be made.
int RunApplication(InstanceHandle instance, int showState);

}  // namespace kq
