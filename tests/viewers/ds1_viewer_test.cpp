// The DS1 viewer: the level tables listed, the preset's tile files loaded
// and the tiles no file holds noted.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "level/level_state.h"
#include "platform/headless/recording_message_box.h"
#include "viewers/ds1_viewer.h"
#include "tests/level/level_fixtures.h"
#include "tests/viewers/viewer_host.h"

namespace kq {
namespace {

using test::BuildDs1;
using test::BuildDt1;
using test::BuiltDs1;
using test::Ds1Cell;
using test::FloorTile;
using test::StandingTile;

BuiltDs1 Level(int version, int columns, int rows) {
    BuiltDs1 level;
    level.version = version;
    level.columns = columns;
    level.rows = rows;
    return level;
}

class Ds1ViewerTest : public ::testing::Test {
protected:
    Ds1ViewerTest() { BackgroundIndex = test::TestBackground; }
    ~Ds1ViewerTest() override {
        host.viewer = nullptr;
        viewer.reset();
    }
    void Open(const test::LevelBytes& file, const char* path) {
        bytes = file;
        viewer = std::make_unique<Ds1Viewer>(&host, path, bytes.data(), static_cast<int>(bytes.size()));
        viewer->FillDirectionList();
        host.viewer = viewer.get();
        host.Repaint();
    }

    HeadlessWindows hw;
    ScopedRecordingMessageBoxes boxes;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    test::LevelFolder folder;
    test::HostWindow host;
    test::LevelBytes bytes;
    std::unique_ptr<Ds1Viewer> viewer;
};

TEST_F(Ds1ViewerTest, ListsTheTablesLoadsThePresetsFilesAndNotesMissingTiles) {
    folder.Tables(test::LevelTypesText({{"A/a.dt1", "A/b.dt1"}, {"B/b.dt1"}}),
                  test::LevelPresetsText({{"Other", {"a/x.ds1"}, 3}, {"Mine", {"A/m.ds1"}, 1}}));
    folder.Put("data\\global\\tiles\\A\\a.dt1", BuildDt1({FloorTile(1, 0, 11)}));
    folder.Put("data\\global\\tiles\\A\\b.dt1", BuildDt1({StandingTile(1, 3, 0, 14)}));
    BuiltDs1 level = Level(18, 1, 1);
    level.floors = {{Ds1Cell(1, 0, 1)}};
    level.walls = {{Ds1Cell(1, 0, 3)}};
    level.orientations = {{1}};
    Open(BuildDs1(level), "data\\global\\tiles\\A\\m.ds1");

    const Hwnd presets = host.Control(LevelPresetListId);
    const Hwnd types = host.Control(LevelTypeListId);
    ASSERT_TRUE(presets && types);
    EXPECT_EQ(ListGetCount(presets), 2);
    EXPECT_EQ(ListGetText(presets, 1).value_or(""), "2\tMine");
    EXPECT_EQ(ListGetCurSel(presets), 1);
    EXPECT_EQ(ListGetCount(types), 2);
    EXPECT_EQ(ListGetCurSel(types), 0);
    EXPECT_EQ(viewer->dt1Mask, 1);
    EXPECT_TRUE(IsWindowEnabled(host.Control(PreviewButtonId)));
    EXPECT_EQ(ListGetCount(host.Control(DetailListId)), 1);
    EXPECT_EQ(ListGetText(host.Control(DetailListId), 0).value_or(""), "data\\global\\tiles\\A\\a.dt1");
    // The wall's tile file is not in the preset's mask.
    const DrawnText* note = hw.FindText(host.hwnd, "Tiles not found");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "Tiles not found : 1");
    EXPECT_TRUE(hw.FindText(host.hwnd, "Level Prest"));

    // Choosing the other preset loads both files: nothing missing.
    ListSetCurSel(presets, 0);
    viewer->OnCommand(MakeWParam(LevelPresetListId, 1), 0);
    EXPECT_EQ(viewer->dt1Mask, 3);
    EXPECT_EQ(viewer->resource->MissingTiles(), 0);
    EXPECT_EQ(ListGetCount(host.Control(DetailListId)), 2);
    ListSetCurSel(types, 1);
    viewer->OnCommand(MakeWParam(LevelTypeListId, 1), 0);
    EXPECT_EQ(CurrentLevelType, 2);
    EXPECT_EQ(viewer->resource->LevelType(), 2);

    viewer.reset();
    host.viewer = nullptr;
    EXPECT_FALSE(host.Control(LevelPresetListId));
    EXPECT_FALSE(IsWindowEnabled(host.Control(PreviewButtonId)));
}

}  // namespace
}  // namespace kq
