#include "app/shared_resources.h"

#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "gamefiles/locator.h"
#include "gamefiles/locator_file_source.h"
#include "level/level_tables.h"
#include "platform/fault_text.h"
#include "platform/message_box.h"
#include "platform/window_manager.h"
#include "viewers/game_font.h"
#include "viewers/splash_window.h"

namespace kq {

SplashWindow* SplashWindowObject = nullptr;
InstanceHandle ApplicationInstance = nullptr;
int ApplicationShowState = 0;

namespace {

// The stand-in for an act palette that cannot be read: entry i is grey i,
// with the extra byte a loaded table has.
PaletteTable GreyRampTable() {
    PaletteTable table;
    table.entries = AllocBlock(PaletteSize * PaletteEntryBytes);
    if (!table.entries) return table;
    for (int i = 0; i < PaletteSize; ++i) {
        std::uint8_t* entry = table.entries.get() + i * PaletteEntryBytes;
        entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
        entry[3] = 255;
    }
    table.count = PaletteSize;
    return table;
}

PaletteEntries EntriesOf(const PaletteTable& table) {
    if (!table) return GreyPaletteEntries();
    return PaletteEntries(table.Entries().first<PaletteSize * PaletteEntryBytes>());
}

// A palette file that cannot be read is none; the locator says why.
LoadedFile ReadOrNone(std::string_view gamePath) {
    Result<LoadedFile> file = ReadGameFile(LocatorFileSource(), gamePath);
    return file ? std::move(*file) : LoadedFile{};
}

void LoadPalettes() {
    DesktopState& desktop = Desktop();
    // Nothing may keep pointing into the tables about to be replaced.
    desktop.colors.defaultTable = GreyPaletteEntries();
    ReleaseChosenFiles(desktop.colors);
    for (int act = 1; act <= ActCount; ++act) {
        char path[64];
        std::snprintf(path, sizeof path, ActPaletteFormat, act);
        Result<PaletteTable> table = LoadPaletteDat(LocatorFileSource(), path);
        desktop.actPalettes[static_cast<std::size_t>(act - 1)] =
            table && *table ? std::move(*table) : GreyRampTable();
    }
    desktop.colors.defaultTable = EntriesOf(desktop.actPalettes[0]);
    desktop.colors.defaultPl2 = ReadOrNone(DefaultPl2Path);
    // The current palette, the level map and the map count from them.
    ResetDrawingColors(desktop.colors);
}


void ShowSplashWindow() {
    SplashWindowObject = new SplashWindow(ApplicationName);
    if (!SplashWindowObject) return;
    SplashWindowObject->Create();
    ShowWindow(SplashWindowObject->hwnd, SW_SHOWNORMAL);
}

void ReleaseSharedResources() {
    // Still there when the main window never initialised.
    delete SplashWindowObject;
    SplashWindowObject = nullptr;
    delete SmallGameFont;
    SmallGameFont = nullptr;
    ReleaseLevelTables(Desktop().levels);
    ReleaseDesktopColors();
}

}  // namespace

DesktopState& Desktop() {
    // Made on first use, freed at exit after ReleaseDesktopColors has
    // emptied it.
    static DesktopState state;
    return state;
}

void ReleaseDesktopColors() {
    DesktopState& desktop = Desktop();
    PaletteChoice& colors = desktop.colors;
    // Nothing may keep pointing into the tables once they are freed.
    ReleaseChosenFiles(colors);
    colors.entries = GreyPaletteEntries();
    colors.defaultTable = GreyPaletteEntries();
    for (PaletteTable& table : desktop.actPalettes) table = PaletteTable{};
    colors.palette.reset();
    colors.levelMap = IdentityColorMap();
    colors.defaultPl2 = LoadedFile{};
}

void ReadModFollowingResources() {
    // A table that is there but reads as no data rows is named, once per reading.
    for (const Fault& warning : LoadLevelTables(LocatorFileSource(), Desktop().levels))
        ShowMessage(DescribeFault(warning), "Notice", MessageIcon::Warning);
    ReplaceDefaultPl2(Desktop().colors, ReadOrNone(DefaultPl2Path));
}

void ReloadGameResources() {
    LoadPalettes();
    ReadModFollowingResources();
    delete SmallGameFont;
    SmallGameFont = new GameFont(SmallGameFontFile);
}

int RunApplication(InstanceHandle instance, int showState) {
    auto* application = new MainApplication;
    if (!application) return -1;
    ApplicationInstance = instance;
    ApplicationShowState = showState;

    LoadPalettes();
    ShowSplashWindow();
    ReadModFollowingResources();
    SmallGameFont = new GameFont(SmallGameFontFile);

    const int result = application->Run();

    ReleaseSharedResources();
    delete application;
    return result;
}

}  // namespace kq
