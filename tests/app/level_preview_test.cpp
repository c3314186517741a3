// The main window's "Preview" with a level map shown: the level preview
// window opens on the map's tiles, follows every file opened after it, and a
// second press replaces it.
#include <gtest/gtest.h>

#include "viewers/level_view.h"
#include "tests/app/main_window_fixture.h"
#include "tests/level/level_fixtures.h"

namespace kq {
namespace {

const std::string MapName = "data\\global\\tiles\\T\\map.ds1";
const std::string TilesName = "data\\global\\tiles\\T\\floor.dt1";
const std::string PaletteName = "data\\global\\palette\\act1\\pal.dat";

class LevelPreviewTest : public test::MainWindowTest {
protected:
    std::vector<test::StormEntry> MoreDataFiles() const override {
        test::BuiltDs1 level;
        level.columns = 2;
        level.rows = 2;
        level.floors = {{test::Ds1Cell(1, 0, 1), test::Ds1Cell(1, 0, 1), test::Ds1Cell(1, 0, 1), test::Ds1Cell(1, 0, 1)}};
        return {{TilesName, test::BuildDt1({test::FloorTile(1, 0, 11)})}, {MapName, test::BuildDs1(level)}};
    }
    void TearDown() override {
        test::MainWindowTest::TearDown();
        ReleaseLevelTables(Desktop().levels);
    }
};

TEST_F(LevelPreviewTest, PreviewShowsTheLevelAndFollowsTheFileOpened) {
    Desktop().levels.typeTable = test::MakeTable(test::LevelTypesText({{"T/floor.dt1"}}));
    Desktop().levels.presetTable = test::MakeTable(test::LevelPresetsText({{"Map", {"T/map.ds1"}, 1}}));
    Command(CmdSourceFirst + DataSlot);
    SelectFile(MapName);
    ASSERT_NE(window->viewer, nullptr);
    EXPECT_TRUE(IsWindowEnabled(Control(PreviewButtonId)));

    Click(PreviewButtonId);
    auto* view = dynamic_cast<LevelView*>(LevelPreviewWindow);
    ASSERT_TRUE(view && view->hwnd);
    EXPECT_TRUE(IsWindowVisible(view->hwnd));
    EXPECT_EQ(view->viewer, window->viewer);
    EXPECT_EQ(view->surfaces.size(), 4u);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    const Rect client = GetClientRect(view->hwnd);
    EXPECT_EQ(RectWidth(client), 640);
    EXPECT_EQ(RectHeight(client), 480);

    // A file without a level (here colours, in their own viewer) leaves the
    // window empty; the map again fills it.
    SelectFile(PaletteName);
    EXPECT_EQ(view->viewer, window->viewer);
    EXPECT_TRUE(view->surfaces.empty());
    SelectFile(MapName);
    EXPECT_EQ(view->viewer, window->viewer);
    EXPECT_EQ(view->surfaces.size(), 4u);

    // Pressed again: a new window in place of the old.
    const Hwnd first = view->hwnd;
    Click(PreviewButtonId);
    auto* second = dynamic_cast<LevelView*>(LevelPreviewWindow);
    ASSERT_TRUE(second && second->hwnd);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(second->surfaces.size(), 4u);

    // Escape closes it; the main window keeps the object until it opens
    // another, and a file opened meanwhile goes to no closed window.
    InputKey(second->hwnd, VK_ESCAPE, true);
    InputKey(second->hwnd, VK_ESCAPE, false);
    Pump();
    EXPECT_EQ(second->hwnd, 0u);
    EXPECT_EQ(LevelPreviewWindow, second);
    SelectFile(PaletteName);
    EXPECT_TRUE(IsWindow(main));
}

}  // namespace
}  // namespace kq
