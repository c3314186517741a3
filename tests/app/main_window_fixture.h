#pragma once
// The real main window on a small game made in the test: d2data.mpq with act
// 1's palette, d2char.mpq with a list file naming a few sprites and other
// files, a scratch working directory as the local folder, and the headless
// window system. Messages go through the application's own loop step, so
// the accelerators and the loop's rules apply as in the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_data.h"
#include "app/main_window.h"
#include "app/shared_resources.h"
#include "gamefiles/locator_file_source.h"
#include "gamefiles/archive_set.h"
#include "gamefiles/locator.h"
#include "level/level_tables.h"
#include "platform/headless/headless_windows.h"
#include "sprites/color_maps.h"
#include "sprites/dc6_writer.h"
#include "sprites/palette.h"
#include "sprites/palette_choice.h"
#include "sprites/palette_files.h"
#include "viewers/view_state.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/scoped_env.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"
#include "viewers/view_state.h"

namespace kq::test {

// The names d2char.mpq lists, in the file list's (case-blind) order.
inline const std::string HeroSprite = "data\\global\\chars\\hero.dc6";         // 8 directions x 2, offsets
inline const std::string NotesTable = "data\\global\\excel\\notes.dat";       // no viewer
inline const std::string WalkerSprite = "data\\global\\monsters\\walker.dc6";  // 1 direction x 10
inline const std::string FloorTiles = "data\\global\\tiles\\floor.dt1";
inline const std::string PanelImage = "data\\global\\ui\\INVCHAR.DC6";        // interface image, offsets 0
inline const std::vector<std::string> ListedNames = {HeroSprite, NotesTable, WalkerSprite, FloorTiles, PanelImage};

// An archive beside the game's to open as "Other MPQ...".
inline const std::string OtherArchiveName = "mod.mpq";
inline const std::string OtherSprite = "data\\global\\mod\\thing.dc6";

inline constexpr int HeroDirections = 8;
inline constexpr int WalkerFrames = 10;
inline constexpr int PanelWidth = 8;
inline constexpr int PanelHeight = 5;

// Act 1's colours: entry i is red i, green 255 - i, blue (i * 7) mod 256.
inline std::vector<std::uint8_t> ActOnePalDat() {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 256; ++i) {
        // pal.dat stores blue, green, red.
        b.push_back(static_cast<std::uint8_t>(i * 7));
        b.push_back(static_cast<std::uint8_t>(255 - i));
        b.push_back(static_cast<std::uint8_t>(i));
    }
    return b;
}
inline std::uint32_t ActOneColor(int i) {
    return static_cast<std::uint32_t>(i) << 16 | static_cast<std::uint32_t>(255 - i) << 8 |
           static_cast<std::uint8_t>(i * 7);
}

// The panel's pixel at (x, y): never transparent, different everywhere.
inline std::uint8_t PanelIndex(int x, int y) { return static_cast<std::uint8_t>(100 + y * PanelWidth + x); }

inline std::vector<std::uint8_t> Dc6Bytes(int directions, int frames, int width, int height, int left, int top,
                                          std::uint8_t (*pixel)(int, int)) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y * width + x)] = pixel(x, y);
    std::vector<Dc6FrameImage> images(static_cast<std::size_t>(directions * frames));
    for (Dc6FrameImage& image : images) image = {{pixels, width, height, 0}, left, top};
    const CountedVector<std::uint8_t> file = BuildDc6File(directions, frames, images);
    return {file.begin(), file.end()};
}

inline std::uint8_t SolidIndex(int, int) { return 42; }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(local_.ok());
        MakeGame();
        ASSERT_EQ(OpenGameData(), 1);
        const LocatorFileSource files;
        Result<PaletteTable> actOne = LoadPaletteDat(files, "data\\global\\palette\\act1\\pal.dat");
        ASSERT_TRUE(actOne);
        actOne_ = std::move(*actOne);
        // What start-up does: act 1 is the default and the current palette,
        // the act 1 PL2 (when the test has one) the default PL2.
        PaletteChoice& colors = Desktop().colors;
        Result<LoadedFile> pl2 = ReadGameFile(files, "data\\global\\palette\\ACT1\\pal.pl2");
        colors.defaultPl2 = pl2 ? std::move(*pl2) : LoadedFile{};
        colors.defaultTable = PaletteEntries(actOne_.Entries().first<PaletteSize * PaletteEntryBytes>());
        ResetDrawingColors(colors);

        RegisterMainWindowResources();
        window = new MainWindow(ApplicationName);
        MainWindowObject = window;
        ASSERT_NE(window->Create(), 0u);
        main = window->hwnd;
        Pump();
        startupBoxes = hw.Boxes().Shown();
        hw.Boxes().Clear();
    }

    void TearDown() override {
        if (IsWindow(main)) {
            InputMenuCommand(main, CmdExit);
            Pump();
        }
        // The application deletes its main window.
        app_.reset();
        CloseGameData();
        UseLocalFiles = 0;
        ReleaseDesktopColors();
        // Read anew by the window when the lookup changed.
        ReleaseLevelTables(Desktop().levels);
    }

    // d2char.mpq as named above, d2data.mpq with the palette, the other MPQ;
    // d2exp.mpq when the test asks for it. StormLib's archive creation closes
    // descriptor 0, so every archive is made before ours are opened: one of
    // ours may hold that descriptor.
    virtual bool WithExpansion() const { return false; }
    // More files for d2data.mpq, listed in its list file.
    virtual std::vector<StormEntry> MoreDataFiles() const { return {}; }

    void MakeGame() {
        const std::vector<StormEntry> chars = {
            {HeroSprite, Dc6Bytes(HeroDirections, 2, 6, 4, -3, 2, &SolidIndex)},
            {NotesTable, std::vector<std::uint8_t>(300, 0x5A)},
            {WalkerSprite, Dc6Bytes(1, WalkerFrames, 4, 4, -2, 1, &SolidIndex)},
            {FloorTiles, std::vector<std::uint8_t>(64, 7)},
            {PanelImage, Dc6Bytes(1, 1, PanelWidth, PanelHeight, 0, 0, &PanelIndex)},
        };
        ASSERT_TRUE(MakeStormArchive(game_.path("d2char.mpq"), chars));
        std::vector<StormEntry> data = {{"data\\global\\palette\\act1\\pal.dat", ActOnePalDat()}};
        for (StormEntry& entry : MoreDataFiles()) data.push_back(std::move(entry));
        ASSERT_TRUE(MakeStormArchive(game_.path("d2data.mpq"), data));
        ASSERT_TRUE(
            MakeStormArchive(game_.path(OtherArchiveName), {{OtherSprite, Dc6Bytes(1, 3, 2, 2, 1, 1, &SolidIndex)}}));
        if (WithExpansion()) {
            ASSERT_TRUE(MakeStormArchive(game_.path("d2exp.mpq"), {{"marker.txt", {1, 2, 3}}}));
        }
    }

    // One step of the application's loop per message, as the program runs.
    int Pump() {
        return hw.Pump([this](const Msg& msg) { app_->ProcessMessage(msg); });
    }
    int Advance(std::int64_t ms) {
        return hw.Advance(ms, [this](const Msg& msg) { app_->ProcessMessage(msg); });
    }

    void Command(int id) {
        InputMenuCommand(main, id);
        Pump();
    }
    void Click(int id) {
        hw.Click(main, id);
        Pump();
    }
    void SelectFile(const std::string& name) {
        const int index = ListFindString(Control(FileListId), -1, name);
        ASSERT_GE(index, 0) << name;
        hw.Select(main, FileListId, index);
        Pump();
    }
    void Key(int virtualKey, bool down) {
        InputKey(main, virtualKey, down);
        Pump();
    }

    Hwnd Control(int id) const { return GetDlgItem(main, id); }
    std::string Text(int id) const { return GetWindowText(Control(id)); }
    std::uint32_t MenuState(int id) const { return GetMenuState(GetMenu(main), id); }
    bool MenuChecked(int id) const { return (MenuState(id) & MF_CHECKED) != 0; }
    bool MenuGreyed(int id) const { return (MenuState(id) & MF_GRAYED) != 0; }
    std::string SelectedFile() const {
        const int index = ListGetCurSel(Control(FileListId));
        return index < 0 ? std::string() : ListGetText(Control(FileListId), index).value_or("");
    }
    std::vector<std::string> ListEntries(int id) const {
        std::vector<std::string> entries;
        for (int i = 0; i < ListGetCount(Control(id)); ++i) entries.push_back(ListGetText(Control(id), i).value_or(""));
        return entries;
    }
    std::string SizeText(const std::string& name) const {
        return " Size : " + std::to_string(StormReadFile(game_.path("d2char.mpq"), name).value_or(std::vector<std::uint8_t>{}).size());
    }
    Rect Preview() const {
        const Rect frame = GetWindowRect(Control(PreviewFrameId));
        return {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    }
    Point PreviewCentre() const {
        const Rect r = Preview();
        return {r.left + (RectWidth(r) >> 1), (r.top + r.bottom) / 2};
    }
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : hw.Boxes().Shown()) texts.push_back(box.text);
        return texts;
    }

    // Declared first: the window system outlives everything shown in it.
    TempDir game_;
    TempDir localFolder_;
    TempDir emptyPrefix_;
    TempDir config_;
    ScopedEnv folder_{"QUILLET_GAME_DIR", game_.path()};
    // The window's remembered size goes here, not into the user's folder.
    ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.path()};
    ScopedEnv prefix_{"WINEPREFIX", emptyPrefix_.path()};
    ScopedWorkingDirectory local_{localFolder_.path()};
    HeadlessWindows hw;
    std::optional<MainApplication> app_{std::in_place};
    PaletteTable actOne_;
    MainWindow* window = nullptr;
    Hwnd main = 0;
    // What start-up showed; the boxes are cleared for the test.
    std::vector<MessageBoxRequest> startupBoxes;
};

}  // namespace kq::test
