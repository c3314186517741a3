// The splash window: its window, where it draws the loading picture and the
// texts, its animation, and what it does without its files.
#include "viewers/splash_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "tests/support/glyph_table.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/viewer_host.h"
#include "viewers/game_font.h"

namespace kq {
namespace {

using test::Picture;
using test::TestFrame;

// Entry i has the colour TestColor(i), stored blue, green, red.
std::vector<std::uint8_t> TestPalDat() {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = test::TestColor(i);
        // Three bytes an entry, 768 in all, with no padding byte. Entry 0 becomes FF 55 00, a
        // visible colour, so a pixel of index 0 can be told from a window left black.
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c >> 16)});
    }
    return bytes;
}

// Every printable character has the same glyph and advance.
void WriteFont(const test::TempDir& dir, const std::string& name, const Picture& glyph, std::uint8_t advance) {
    // Frames for codes outside 32 to 126 keep no rows and are written as 0 x 0 images, so the file
    // still holds one frame for each of the 256 codes.
    std::vector<TestFrame> frames(256);
    // The space, code 32, gets the same mark as the letters, which makes it visible: "Diablo 2"
    // shows eight marks, not seven.
    for (int c = 32; c < 127; ++c) frames[static_cast<std::size_t>(c)].rows = glyph;
    const std::vector<std::uint8_t> table =
        test::GlyphTableFrameByCode([&](int c) { return c >= 32 && c < 127 ? advance : 0; });
    test::WriteFile(dir.path("data/local/font/latin/" + name + ".dc6"), test::Dc6Bytes(1, 256, frames));
    test::WriteFile(dir.path("data/local/font/latin/" + name + ".tbl"), table);
}

class SplashWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, which would otherwise look for its files in
        // the wrong folder; TearDown still runs and resets UseLocalFiles.
        ASSERT_TRUE(cwd_.ok());
        UseLocalFiles = 1;
    }
    void TearDown() override { UseLocalFiles = 0; }

    // Three frames of different sizes and indexes, and the two fonts.
    void WriteSplashFiles() {
        test::WriteFile(dir_.path("data/global/palette/loading/pal.dat"), TestPalDat());
        test::WriteFile(dir_.path("data/global/ui/loading/loadingscreen.dc6"),
                        test::Dc6Bytes(1, 3, {test::Solid(4, 2, 'a'), test::Solid(5, 3, 'b'), test::Solid(2, 2, 'c')}));
        // Both glyphs are narrower than their advance, 2 of 3 and 1 of 2 pixels, so a blank column
        // separates neighbours and the tests can count characters.
        WriteFont(dir_, "font42", {"ll"}, 3);
        WriteFont(dir_, "font24", {"s"}, 2);
    }

    // UpdateWindow paints at once instead of waiting for a message loop, so one call is one paint;
    // the animation test counts on that.
    static void Repaint(Hwnd hwnd) {
        InvalidateRect(hwnd, nullptr, true);
        UpdateWindow(hwnd);
    }

    // The order matters: cwd_ is built from the path of dir_, and as members are destroyed in
    // reverse, cwd_ goes before the folder it points to.
    test::TempDir dir_;
    test::ScopedWorkingDirectory cwd_{dir_.path()};
    HeadlessWindows hw;
};

TEST_F(SplashWindowTest, APopUpOfItsOwnClassWithA300By300ClientAreaCentredOnTheDesktop) {
    WriteSplashFiles();
    SplashWindow splash("Korvane Quillet");
    ASSERT_NE(splash.Create(), 0u);
    const WindowRecord* r = FindWindowRecord(splash.hwnd);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->className, "KorvaneSplash");
    EXPECT_EQ(r->text, "Korvane Quillet");
    // The visible bit is masked out so that only the rest of the style is compared;
    // IsWindowVisible checks it below.
    EXPECT_EQ(r->style & ~WS_VISIBLE, 0x808C0000u);
    EXPECT_EQ(r->exStyle, 0u);
    EXPECT_EQ(GetParent(splash.hwnd), 0u);
    EXPECT_TRUE(IsWindowVisible(splash.hwnd));
    const Rect client = GetClientRect(splash.hwnd);
    EXPECT_EQ(RectWidth(client), 300);
    EXPECT_EQ(RectHeight(client), 300);
    // 1280 / 2 - 150 and 1024 / 2 - 150.
    const Rect outer = GetWindowRect(splash.hwnd);
    EXPECT_EQ(outer.left, 490);
    EXPECT_EQ(outer.top, 362);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(SplashWindowTest, ItIsCentredOnTheScreensWorkArea) {
    // Edges are inclusive: the screen is 1920 x 1080 and the work area 1000 x 800, off centre.
    // Centring on the screen instead would give 810 and 390, not the 450 and 300 expected below.
    hw.Backend().SetScreen({0, 0, 1919, 1079}, {100, 50, 1099, 849});
    SplashWindow splash("Korvane Quillet");
    ASSERT_NE(splash.Create(), 0u);
    const Rect outer = GetWindowRect(splash.hwnd);
    EXPECT_EQ(outer.left, 100 + 500 - 150);
    EXPECT_EQ(outer.top, 50 + 400 - 150);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
}

TEST_F(SplashWindowTest, ThePictureIsCentredAndTheTextsAreCentredOn150) {
    WriteSplashFiles();
    SplashWindow splash("Korvane Quillet");
    ASSERT_NE(splash.Create(), 0u);
    const Hwnd h = splash.hwnd;
    // Frame 0, 4 x 2, at (150 - 2, 150 - 1); the rest is index 0.
    EXPECT_EQ(test::CanvasPicture(h, 146, 148, 8, 4), (Picture{"........", "..aaaa..", "..aaaa..", "........"}));
    // Seven glyphs of "Korvane" and of "Quillet", 21 wide: from 150 - 10.
    EXPECT_EQ(test::CanvasPicture(h, 138, 45, 24, 1), Picture{"..ll.ll.ll.ll.ll.ll.ll.."});
    EXPECT_EQ(test::CanvasPicture(h, 138, 85, 24, 1), Picture{"..ll.ll.ll.ll.ll.ll.ll.."});
    EXPECT_EQ(test::CanvasPicture(h, 138, 44, 24, 1), Picture{std::string(24, '.')});
    // "Diablo 2" and "Vevazude" are 16 wide, from 142; "Viewer" 12, from 144.
    EXPECT_EQ(test::CanvasPicture(h, 140, 145, 20, 1), Picture{"..s.s.s.s.s.s.s.s..."});
    EXPECT_EQ(test::CanvasPicture(h, 140, 175, 20, 1), Picture{"..s.s.s.s.s.s.s.s..."});
    EXPECT_EQ(test::CanvasPicture(h, 140, 205, 20, 1), Picture{"....s.s.s.s.s.s....."});
    // Pixel for pixel: the corners are the bitmap's.
    EXPECT_EQ(hw.Pixel(h, 0, 0), test::TestColor(0));
    EXPECT_EQ(hw.Pixel(h, 299, 299), test::TestColor(0));
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(SplashWindowTest, EachPaintShowsTheNextFrameAndAfterTheLastFrameZeroAgain) {
    WriteSplashFiles();
    SplashWindow splash("Korvane Quillet");
    ASSERT_NE(splash.Create(), 0u);
    const Picture frame0{".......", ".aaaa..", ".aaaa..", "......."};
    // Each frame is centred by its own size: 5 x 3 starts at 150 - 2, 150 - 1, and 2 x 2 at 150 -
    // 1, 150 - 1, so the left edge shifts while the top stays at 149.
    const Picture frame1{".......", ".bbbbb.", ".bbbbb.", ".bbbbb."};
    const Picture frame2{".......", "..cc...", "..cc...", "......."};
    // The first picture needs no Repaint: Create has already led to one paint, so the four turns
    // of the loop make five.
    std::vector<Picture> shown{test::CanvasPicture(splash.hwnd, 147, 148, 7, 4)};
    for (int paint = 0; paint < 4; ++paint) {
        Repaint(splash.hwnd);
        shown.push_back(test::CanvasPicture(splash.hwnd, 147, 148, 7, 4));
    }
    EXPECT_EQ(shown, (std::vector<Picture>{frame0, frame1, frame2, frame0, frame1}));
    // The counter names the frame the next paint will show: five paints over three frames leave it
    // at 2.
    EXPECT_EQ(splash.frameCounter, 2);
}

TEST_F(SplashWindowTest, WithoutItsFilesTheSplashIsBlackAndNothingIsReported) {
    SplashWindow splash("Korvane Quillet");
    ASSERT_NE(splash.Create(), 0u);
    Repaint(splash.hwnd);
    for (int y : {0, 45, 150, 299})
        for (int x : {0, 150, 299}) EXPECT_EQ(hw.Pixel(splash.hwnd, x, y), 0u) << x << ", " << y;
    // Painting without a picture doesn't advance the counter.
    EXPECT_EQ(splash.frameCounter, 0);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(SplashWindowTest, WithoutItsFontsThePictureStillShows) {
    WriteSplashFiles();
    // Each font loses a different half, the glyphs of the one and the table of the other, so both
    // ways of being incomplete are covered.
    std::remove(dir_.path("data/local/font/latin/font42.dc6").c_str());
    std::remove(dir_.path("data/local/font/latin/font24.tbl").c_str());
    SplashWindow splash("Korvane Quillet");
    ASSERT_NE(splash.Create(), 0u);
    EXPECT_EQ(test::CanvasPicture(splash.hwnd, 147, 149, 6, 1), Picture{".aaaa."});
    EXPECT_EQ(test::CanvasPicture(splash.hwnd, 138, 45, 24, 1), Picture{std::string(24, '.')});
    // Without its table no character of the small font is named: its texts draw nothing.
    EXPECT_EQ(test::CanvasPicture(splash.hwnd, 138, 145, 24, 1), Picture{std::string(24, '.')});
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(SplashWindowTest, DeletingTheSplashDestroysItsWindow) {
    auto* splash = new SplashWindow("Korvane Quillet");
    ASSERT_NE(splash->Create(), 0u);
    const Hwnd h = splash->hwnd;
    delete splash;
    EXPECT_FALSE(IsWindow(h));
    // Not self-deleting: nothing was left for a message loop to delete.
    Msg msg;
    // An empty queue passes; msg is read only when PeekMessage has filled it.
    EXPECT_FALSE(PeekMessage(msg, true) && msg.message == DestroyObjectMessage);
}

}  // namespace
}  // namespace kq
