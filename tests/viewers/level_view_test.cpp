// The level preview window, headless: incremental frames against full
// redraws of the same position, the glide to a clicked point, and the main
// window's level view following the pan.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <memory>
#include <vector>

#include "viewers/ds1_viewer.h"
#include "viewers/level_view.h"
#include "platform/headless/recording_message_box.h"
#include "tests/level/level_fixtures.h"
#include "tests/viewers/viewer_host.h"

namespace kq {
namespace {

using test::BuildDs1;
using test::BuildDt1;
using test::BuiltDs1;
using test::BuiltTile;
using test::Ds1Cell;

// A floor whose pixels all differ, so that a frame put together from wrongly
// moved parts cannot match.
BuiltTile PatternFloor(int subIndex) {
    std::vector<test::BuiltTileBlock> blocks;
    // The 25 blocks form a diamond: sx steps right and down, sy left and down. Block (4, 0) is at
    // (128, 32), (0, 4) at (0, 32) and (4, 4) at (64, 64).
    for (int sy = 0; sy < 5; ++sy)
        for (int sx = 0; sx < 5; ++sx) {
            test::BlockPicture p(15, std::vector<std::uint8_t>(32));
            // The remainder is below 250, so the values run from 1 to 250 and no floor pixel gets
            // index 0. The first pixel of the first block is 1 for subIndex 0 and 41 for subIndex
            // 1.
            for (int r = 0; r < 15; ++r)
                for (int c = 0; c < 32; ++c)
                    p[r][c] = static_cast<std::uint8_t>(1 + (r * 7 + c * 3 + sx * 11 + sy * 5 + subIndex * 40) % 250);
            blocks.push_back(test::IsometricBlock(64 + (sx - sy) * 16, (sx + sy) * 8, p));
        }
    return BuiltTile{.orientation = 0, .mainIndex = 0, .subIndex = subIndex, .blocks = blocks};
}

// A standing tile of three 32-row blocks stacked from -96 up to 0 without a gap, which makes it 96
// pixels high.
BuiltTile Column(int orientation, int roofHeight, std::uint8_t value) {
    test::BlockPicture p(32, std::vector<std::uint8_t>(32, 0));
    // Columns 0 to 3 and 28 to 31 keep index 0. The rest is in bands of four rows cycling through
    // three values, such as 30, 31 and 32, so a vertical shift shows.
    for (int r = 0; r < 32; ++r)
        for (int c = 4; c < 28; ++c) p[r][c] = static_cast<std::uint8_t>(value + (r / 4) % 3);
    return BuiltTile{.roofHeight = roofHeight, .height = -96, .width = 160, .orientation = orientation,
                     .blocks = {test::RunLengthBlock(64, -96, p), test::RunLengthBlock(64, -64, p),
                                test::RunLengthBlock(64, -32, p)}};
}

// Builds one small level with its tile files and tables, and a viewer for it. Tests open one or
// more LevelView windows on that viewer; the views are locals, so they are gone before the viewer
// is.
class LevelViewTest : public ::testing::Test {
protected:
    LevelViewTest() {
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = i == 0 ? 0 : test::TestColor(i);
            // An entry takes four bytes, so index i starts at byte 4 * i; index 0 is left black.
            std::memcpy(&entries_[4 * i], &c, 4);
        }
        test::TestColors().entries = PaletteEntries(entries_);
        test::TestColors().background = test::TestBackground;
        // The tables and tile files are put in the folder before the viewer is made, since it gets
        // the folder's state to find the level's tiles.
        folder.Tables(test::LevelTypesText({{"T/floor.dt1", "T/walls.dt1"}}),
                      test::LevelPresetsText({{"Town", {"T/map.ds1"}, 3}}));
        folder.Put("data\\global\\tiles\\T\\floor.dt1", BuildDt1({PatternFloor(0), PatternFloor(1)}));
        BuiltTile roof = Column(15, 40, 60);
        folder.Put("data\\global\\tiles\\T\\walls.dt1", BuildDt1({Column(1, 0, 30), roof}));
        BuiltDs1 level;
        level.columns = 8;
        level.rows = 7;
        // Every layer has columns * rows = 8 * 7 = 56 cells, and each wall layer is paired with an
        // orientation layer using the same cell numbers.
        level.floors = {std::vector<std::uint32_t>(56)};
        level.walls = {std::vector<std::uint32_t>(56), std::vector<std::uint32_t>(56)};
        level.orientations = {std::vector<std::uint32_t>(56), std::vector<std::uint32_t>(56)};
        // Integer division makes the choice irregular: the first eight cells give 0, 1, 1, 1, 0,
        // 0, 0, 1. A plain alternation could hide a shift by two cells.
        for (int n = 0; n < 56; ++n) level.floors[0][n] = Ds1Cell(1, (n * 5 / 3) % 2, 0);
        for (int n : {9, 20, 33, 41}) {
            level.walls[0][n] = Ds1Cell(1, 0, 0);
            level.orientations[0][n] = 1;
        }
        // Cell 20 also has a wall in the first layer, so one cell holds a floor, a wall and a
        // roof.
        for (int n : {20, 27}) {
            level.walls[1][n] = Ds1Cell(1, 0, 0);
            level.orientations[1][n] = 15;
        }
        bytes = BuildDs1(level);
        viewer = std::make_unique<Ds1Viewer>(&host, "data\\global\\tiles\\T\\map.ds1", bytes.data(),
                                             static_cast<int>(bytes.size()), &folder.state);
        viewer->paletteChoice = &test::TestColors();
        viewer->FillDirectionList();
        host.viewer = viewer.get();
    }
    ~LevelViewTest() override {
        // The host's raw pointer is cleared first; the members then go in reverse order, the
        // viewer before the bytes, host and folder it was given.
        host.viewer = nullptr;
    }

    std::unique_ptr<LevelView> OpenView() {
        auto view = std::make_unique<LevelView>(&host);
        EXPECT_NE(view->Create(), 0u);
        // The window is created before it gets its viewer; both views of a test can share that
        // viewer.
        view->SetViewer(viewer.get());
        return view;
    }

    // Both frames must have the same size and four bytes a pixel. On a difference, where receives
    // the first differing position as "x, y"; otherwise it is left alone.
    static bool SameFrame(const DibBitmap& a, const DibBitmap& b, std::string& where) {
        for (int y = 0; y < a.Height(); ++y)
            if (std::memcmp(a.Bits() + y * a.Stride(), b.Bits() + y * b.Stride(), 4 * std::size_t(a.Width())) != 0) {
                // Runs for a row already known to differ, to find the column for the message.
                for (int x = 0; x < a.Width(); ++x)
                    if (std::memcmp(a.Bits() + y * a.Stride() + 4 * x, b.Bits() + y * b.Stride() + 4 * x, 4) != 0) {
                        where = std::to_string(x) + ", " + std::to_string(y);
                        return false;
                    }
            }
        return true;
    }

    HeadlessWindows hw;
    ScopedRecordingMessageBoxes boxes;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    test::LevelFolder folder;
    test::HostWindow host;
    std::array<std::uint8_t, 1024> entries_{};
    test::LevelBytes bytes;
    std::unique_ptr<Ds1Viewer> viewer;
};

TEST_F(LevelViewTest, EveryTileBecomesASurfaceOnceAndRoofsComeLast) {
    auto view = OpenView();
    // 56 floors, 4 walls, 2 roofs.
    ASSERT_EQ(view->surfaces.size(), 62u);
    // Entries 0 to 55 are floors and 56 to 59 walls, so 60 is the first roof.
    EXPECT_EQ(view->surfaces[60].height, 96);
    // Both roofs use the same tile and must share one image rather than each hold a copy.
    EXPECT_EQ(view->surfaces.back().image, view->surfaces[60].image);
    EXPECT_NE(view->surfaces[0].image, nullptr);
    // Two floor tiles, two standing tiles: four surfaces in all.
    std::set<const TileSurface*> distinct;
    for (const LevelSurfaceEntry& e : view->surfaces) distinct.insert(e.image.get());
    EXPECT_EQ(distinct.size(), 4u);
}

TEST_F(LevelViewTest, IncrementalFramesEqualFullRedrawsOfTheSamePosition) {
    // Both views read the same global pan, but one reuses its previous frame and the other is
    // forced to redraw everything.
    auto scrolled = OpenView();
    auto full = OpenView();
    PanX = 0;
    PanY = 0;
    scrolled->RenderFrame();
    // The first frame has nothing to reuse, so its area is the measure for the partial frames
    // below.
    const std::int64_t wholeArea = scrolled->lastDrawnArea;
    ASSERT_GT(wholeArea, 100000);
    // The moves add up. They include fractions, a standstill, 639 and 479, which leave one column
    // or row of overlap in a 640 by 480 window, and -700, which leaves none.
    const double moves[][2] = {{5, 0},   {-13, 7}, {37.4, -22.6}, {0, -3},  {-1, -1}, {0, 0},
                               {-200, 150}, {120, 90}, {639, 0},  {-700, 20}, {3, 479}, {2.5, 0.5}};
    for (const auto& move : moves) {
        PanX += move[0];
        PanY += move[1];
        scrolled->RenderFrame();
        // Set again before each frame, so that this view never depends on what it drew at the
        // previous position.
        full->fullRedraw = true;
        full->RenderFrame();
        std::string where;
        EXPECT_TRUE(SameFrame(scrolled->Frame(), full->Frame(), where))
            << "after moving by " << move[0] << ", " << move[1] << " to " << PanX << ", " << PanY << ": first at " << where;
        // Small moves must redraw little: 37.4 by -22.6 bares about 38 * 480 + 23 * 640 = 32960 of
        // 307200 pixels. For the larger moves only the picture is compared.
        if (std::abs(move[0]) < 50 && std::abs(move[1]) < 50) {
            EXPECT_LT(scrolled->lastDrawnArea, wholeArea / 4);
        }
    }
    // The window shows the frame it rendered.
    scrolled->fullRedraw = false;
    ShowWindow(scrolled->hwnd, SW_SHOWNORMAL);
    InvalidateRect(scrolled->hwnd, nullptr, false);
    UpdateWindow(scrolled->hwnd);
    const WindowRecord* record = FindWindowRecord(scrolled->hwnd);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->canvas.Width(), 640);
    EXPECT_EQ(record->canvas.Height(), 480);
    std::uint32_t shown;
    // The byte offset of the pixel at (320, 240), the middle of the window.
    std::memcpy(&shown, scrolled->Frame().Bits() + 4 * 320 + 240 * scrolled->Frame().Stride(), 4);
    // The canvas is compared by its 24 colour bits, so the frame's fourth byte is masked off.
    EXPECT_EQ(record->canvas.Pixel(320, 240), shown & 0xFFFFFF);
}

TEST_F(LevelViewTest, AClickGlidesTheClickedPointToTheCentre) {
    auto view = OpenView();
    PanX = 10;
    PanY = -4;
    view->OnLButtonDown(0, Point{420, 240});
    view->OnLButtonUp(0, Point{420, 240});
    // The centre is (320, 240), so a point 100 pixels to its right needs the pan to go 100 the
    // other way.
    EXPECT_DOUBLE_EQ(view->remainingX, -100);
    EXPECT_DOUBLE_EQ(view->remainingY, 0);
    ASSERT_TRUE(view->Scrolling());
    view->ScrollTick(0.05);
    EXPECT_DOUBLE_EQ(PanX, 10 - 8);  // 160 pixels a second
    int ticks = 1;
    // The limit turns a glide that does not end into a failure instead of a hang.
    while (view->Scrolling() && ticks < 1000) {
        view->ScrollTick(0.05);
        ++ticks;
    }
    EXPECT_FALSE(view->Scrolling());
    // 100 pixels less a last remainder under 2, which is dropped.
    EXPECT_GT(PanX, 10 - 100 - 0.001);
    EXPECT_LE(PanX, 10 - 98);
    EXPECT_DOUBLE_EQ(PanY, -4);
    // At 8 pixels a tick, the 98 pixels that must be covered take 12.25 ticks, hence 13.
    EXPECT_EQ(ticks, 13);

    // Below the centre: up at 80 pixels a second.
    view->OnLButtonDown(0, Point{320, 340});
    view->OnLButtonUp(0, Point{320, 340});
    view->ScrollTick(0.05);
    // Half the horizontal speed: 80 * 0.05 = 4 pixels in a tick.
    EXPECT_DOUBLE_EQ(PanY, -4 - 4);
    while (view->Scrolling()) view->ScrollTick(0.05);
    // The point was 100 below the centre, so the goal is -4 - 100 = -104, less the dropped
    // remainder.
    EXPECT_NEAR(PanY, -104, 2);

    // A held button keeps the view moving, even with the pointer at the centre.
    view->OnLButtonDown(0, Point{320, 240});
    view->ScrollTick(0.05);
    view->ScrollTick(0.05);
    EXPECT_TRUE(view->Scrolling());
    view->OnLButtonUp(0, Point{320, 240});
    // Once the button is up, a tick with no distance left ends the movement.
    view->ScrollTick(0.05);
    EXPECT_FALSE(view->Scrolling());
}

TEST_F(LevelViewTest, TheMainWindowsLevelViewFollowsThePan) {
    auto view = OpenView();
    PanX = 0;
    PanY = 0;
    host.Repaint();
    const test::Picture before = test::CanvasPicture(host.hwnd, test::HostPreview.left, test::HostPreview.top, 304, 256);
    // 50 pixels right of the centre, which takes the pan from 0 to about -50.
    view->OnLButtonDown(0, Point{370, 240});
    view->OnLButtonUp(0, Point{370, 240});
    while (view->Scrolling()) view->ScrollTick(0.02);
    // The glide may stop on a fraction, while the pictures are compared in whole pixels.
    const int moved = static_cast<int>(std::lround(PanX));
    ASSERT_LE(moved, -48);
    ASSERT_GE(moved, -50);
    // Checked before UpdateWindow, which paints and thereby clears the pending region.
    EXPECT_NE(GetUpdateRect(host.hwnd, nullptr), false) << "the main window's preview was not invalidated";
    UpdateWindow(host.hwnd);
    const test::Picture after = test::CanvasPicture(host.hwnd, test::HostPreview.left, test::HostPreview.top, 304, 256);
    // The picture moved left with the pan.
    for (int y = 0; y < 256; y += 7)
        for (int x = 0; x + (-moved) < 304; x += 5)
            ASSERT_EQ(after[y][x], before[y][x - moved]) << x << ", " << y;
    // A blank or uniform preview would pass the loop above at any shift; this makes sure that the
    // picture changed.
    EXPECT_NE(after, before);
}

}  // namespace
}  // namespace kq
