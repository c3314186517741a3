// The splash window at start-up: shown before the main window, kept on
// screen for the main window's 5-second wait, then deleted; the small game
// font lives for the whole run. Nothing of either is left at exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/entry.h"
#include "app/shared_resources.h"
#include "platform/headless/headless_windows.h"
#include "platform/window_backend.h"
#include "sprites/dc6_writer.h"
#include "tests/support/glyph_table.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "viewers/game_font.h"
#include "viewers/splash_window.h"

namespace kq {
namespace {

using test::Bytes;

// The headless backend, watched: which top-level windows were created in
// which order, and what was on screen while the program slept.
class WatchingBackend final : public WindowBackend {
public:
    struct Seen {
        std::string className;
        bool visible = false;
        std::uint32_t centrePixel = 0;
    };

    void WindowChanged(Hwnd hwnd, WindowChange change) override {
        const WindowRecord* r = FindWindowRecord(hwnd);
        if (change == WindowChange::Created && r && !r->parent) created.push_back(r->className);
        inner.WindowChanged(hwnd, change);
    }
    void CanvasChanged(Hwnd hwnd, const Rect& area) override { inner.CanvasChanged(hwnd, area); }
    void ModalStateChanged(Hwnd hwnd, bool modal) override { inner.ModalStateChanged(hwnd, modal); }
    std::int64_t NowMs() override { return inner.NowMs(); }
    void Wait(std::int64_t timeoutMs) override { inner.Wait(timeoutMs); }
    void Sleep(std::int64_t ms) override {
        std::vector<Seen> seen;
        for (Hwnd hwnd : TopLevelWindows()) {
            const WindowRecord* r = FindWindowRecord(hwnd);
            seen.push_back({r->className, r->visible, r->canvas.Pixel(150, 150)});
        }
        duringSleeps.push_back(seen);
        inner.Sleep(ms);
    }
    std::optional<std::string> OpenFileName(const FileDialogRequest& r) override { return inner.OpenFileName(r); }
    std::optional<std::string> SaveFileName(const FileDialogRequest& r) override { return inner.SaveFileName(r); }
    std::optional<ColorRef> PickColor(Hwnd owner, ColorRef c) override { return inner.PickColor(owner, c); }

    HeadlessBackend inner;
    std::vector<std::string> created;
    std::vector<std::vector<Seen>> duringSleeps;
};

// A whole DC6 file of one direction: frame n is a solid rectangle of index
// n + 1 (an empty frame where the size is 0).
Bytes SolidFrames(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<Bytes> pixels;
    pixels.reserve(sizes.size());
    std::vector<Dc6FrameImage> frames;
    for (std::size_t n = 0; n < sizes.size(); ++n) {
        const auto [w, h] = sizes[n];
        pixels.emplace_back(static_cast<std::size_t>(w * h), static_cast<std::uint8_t>(n + 1));
        frames.push_back({{pixels.back(), w, h, 0}, 0, 0});
    }
    const CountedVector<std::uint8_t> file = BuildDc6File(1, static_cast<int>(sizes.size()), frames);
    return Bytes(file.begin(), file.end());
}

// 256 glyphs, those of the letters 2 x 2; every letter advances 3.
void AddFont(test::MpqBuilder& mpq, const std::string& name) {
    std::vector<std::pair<int, int>> sizes(256, {0, 0});
    for (int c = 'A'; c <= 'z'; ++c) sizes[static_cast<std::size_t>(c)] = {2, 2};
    const Bytes table = test::GlyphTableFrameByCode([](int c) { return c >= 'A' && c <= 'z' ? 3 : 0; });
    mpq.AddStored("data\\local\\font\\latin\\" + name + ".dc6", SolidFrames(sizes));
    mpq.AddStored("data\\local\\font\\latin\\" + name + ".tbl", table);
}

// Entry i: blue i, green 255 - i, red 7 i.
Bytes LoadingPalDat() {
    Bytes b;
    for (int i = 0; i < 256; ++i) b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                      static_cast<std::uint8_t>(7 * i)});
    return b;
}

class SplashStartupTest : public ::testing::Test {
protected:
    // d2data.mpq with the tables, the splash's files and the small font; a
    // d2char.mpq with one listed file.
    void MakeGame() {
        test::MpqBuilder data(64);
        const std::string presets = "Name\tdef\r\nNone\t0\r\n";
        const std::string types = "Name\tId\r\nNone\t0\r\n";
        data.AddStored("data\\global\\excel\\lvlprest.txt", Bytes(presets.begin(), presets.end()));
        data.AddStored("data\\global\\excel\\lvltypes.txt", Bytes(types.begin(), types.end()));
        data.AddStored(LoadingPalettePath, LoadingPalDat());
        // Two frames: 20 x 20 of index 1, then 10 x 10 of index 2.
        data.AddStored(LoadingPicturePath, SolidFrames({{20, 20}, {10, 10}}));
        AddFont(data, "font42");
        AddFont(data, "font24");
        AddFont(data, "font16");
        test::WriteFile(game_.path("d2data.mpq"), data.Build());
        test::MpqBuilder chars;
        const std::string list = "marker.txt\r\n";
        chars.AddStored("marker.txt", Bytes{'c'});
        chars.AddStored("(listfile)", Bytes(list.begin(), list.end()));
        test::WriteFile(game_.path("d2char.mpq"), chars.Build());
    }

    test::TempDir game_;
    test::TempDir emptyPrefix_;
    test::ScopedEnv folder_{"QUILLET_GAME_DIR", game_.path()};
    test::ScopedEnv prefix_{"WINEPREFIX", emptyPrefix_.path()};
    ScopedRecordingMessageBoxes boxes_;
};

TEST_F(SplashStartupTest, TheSplashShowsBeforeTheMainWindowWhichWaitsFiveSecondsThenDeletesIt) {
    MakeGame();
    WatchingBackend backend;
    ScopedWindowSystem system(backend);
    bool checked = false;
    backend.inner.WhenIdle([&] {
        checked = true;
        EXPECT_EQ(SplashWindowObject, nullptr);
        for (Hwnd hwnd : TopLevelWindows()) EXPECT_NE(GetClassName(hwnd), SplashClassName);
        // The small font is loaded for the run: its letters advance 3.
        ASSERT_NE(SmallGameFont, nullptr);
        EXPECT_EQ(SmallGameFont->TextWidth("Font"), 12);
        EXPECT_TRUE(IsWindowVisible(MainWindowObject->hwnd));
    });
    backend.inner.WhenIdle([] { InputClose(MainWindowObject->hwnd); });
    EXPECT_EQ(ProgramEntry("", WinMain), 0);
    EXPECT_TRUE(checked);

    ASSERT_GE(backend.created.size(), 2u);
    EXPECT_EQ(backend.created[0], SplashClassName);
    EXPECT_NE(backend.created[1], SplashClassName);
    // One wait of five seconds, with the splash on screen and painted (frame
    // 0, index 1: red 7, green 254, blue 1) and the main window not shown yet.
    EXPECT_EQ(backend.inner.Slept(), 5000);
    ASSERT_EQ(backend.duringSleeps.size(), 1u);
    const auto& seen = backend.duringSleeps[0];
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].className, SplashClassName);
    EXPECT_TRUE(seen[0].visible);
    EXPECT_EQ(seen[0].centrePixel, 0x07FE01u);
    EXPECT_FALSE(seen[1].visible);

    // Nothing left behind: no leak report, no other message.
    EXPECT_TRUE(boxes_->Shown().empty());
    EXPECT_EQ(SmallGameFont, nullptr);
    EXPECT_EQ(SplashWindowObject, nullptr);
}

TEST_F(SplashStartupTest, WhenTheMainWindowNeverInitialisesTheSplashIsStillDeleted) {
    MakeGame();
    // Without a window system no window is made: the loop ends at once and
    // the main window's initialisation never runs.
    EXPECT_EQ(ProgramEntry("", WinMain), 0);
    EXPECT_TRUE(boxes_->Shown().empty()) << boxes_->Shown()[0].text;
    EXPECT_EQ(SplashWindowObject, nullptr);
    EXPECT_EQ(SmallGameFont, nullptr);
}

}  // namespace
}  // namespace kq
