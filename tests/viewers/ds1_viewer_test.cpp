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
    Ds1ViewerTest() { test::TestColors().background = test::TestBackground; }
    ~Ds1ViewerTest() override {
        host.viewer = nullptr;
        viewer.reset();
    }
    void Open(const test::LevelBytes& file, const char* path) {
        bytes = file;
        viewer = std::make_unique<Ds1Viewer>(&host, path, bytes.data(), static_cast<int>(bytes.size()), &folder.state);
        viewer->paletteChoice = &test::TestColors();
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
    EXPECT_EQ(folder.state.currentLevelType, 2);
    EXPECT_EQ(viewer->resource->LevelType(), 2);

    viewer.reset();
    host.viewer = nullptr;
    EXPECT_FALSE(host.Control(LevelPresetListId));
    EXPECT_FALSE(IsWindowEnabled(host.Control(PreviewButtonId)));
}

// A map opens with its own level type, whatever was chosen for the map
// before: its preset's LevelId through levels.txt, or for LevelId 0 the
// type whose files the map lists itself. (Every map once opened with the
// type chosen last.)
TEST_F(Ds1ViewerTest, TheLevelTypeComesFromThePresetsLevelOrFromTheMapsOwnFiles) {
    folder.Tables(test::LevelTypesText({{"A/a.dt1"}, {"B/b.dt1"}}),
                  "Name\tDef\tLevelId\tFile1\tDt1Mask\nNone\t0\t0\t0\t0\nMine\t1\t7\tB/m.ds1\t1\n"
                  "Piece\t2\t0\tB/n.ds1\t1\n",
                  "Name\tId\tLevelType\nNull\t0\t0\nExpansion\nMine\t7\t2\n");
    folder.Put("data\\global\\tiles\\B\\b.dt1", BuildDt1({FloorTile(1, 0, 11)}));
    BuiltDs1 level = Level(18, 1, 1);
    level.floors = {{Ds1Cell(1, 0, 1)}};
    folder.state.currentLevelType = 1;
    Open(BuildDs1(level), "data\\global\\tiles\\B\\m.ds1");
    EXPECT_EQ(viewer->resource->LevelType(), 2);
    EXPECT_EQ(ListGetCurSel(host.Control(LevelTypeListId)), 1);
    EXPECT_EQ(viewer->resource->MissingTiles(), 0);

    // LevelId 0: the map's own list (an editor's drive, case and ending) names type 2's file.
    level.files = {"C:\\D2\\Data\\Global\\Tiles\\b\\B.tg1"};
    folder.state.currentLevelType = 1;
    host.viewer = nullptr;
    viewer.reset();  // the lists go with their viewer, as when the main window opens the next file
    Open(BuildDs1(level), "data\\global\\tiles\\B\\n.ds1");
    EXPECT_EQ(viewer->resource->LevelType(), 2);
    EXPECT_EQ(viewer->resource->MissingTiles(), 0);

    // The type box still overrides, for this map.
    ListSetCurSel(host.Control(LevelTypeListId), 0);
    viewer->OnCommand(MakeWParam(LevelTypeListId, 1), 0);
    EXPECT_EQ(viewer->resource->LevelType(), 1);
    EXPECT_EQ(viewer->resource->MissingTiles(), 1);
    // a.dt1 is missing: said once, in one message.
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("data\\global\\tiles\\A\\a.dt1"), std::string::npos);
}

TEST_F(Ds1ViewerTest, MissingTileFilesAreNamedInOneMessagePerMap) {
    folder.Tables(test::LevelTypesText({{"A/a.dt1", "A/gone.dt1", "A/lost.dt1"}}),
                  test::LevelPresetsText({{"Mine", {"A/m.ds1"}, 7}}));
    folder.Put("data\\global\\tiles\\A\\a.dt1", BuildDt1({FloorTile(1, 0, 11)}));
    BuiltDs1 level = Level(18, 1, 1);
    level.floors = {{Ds1Cell(1, 0, 1)}};
    Open(BuildDs1(level), "data\\global\\tiles\\A\\m.ds1");
    ASSERT_EQ(boxes->Shown().size(), 1u);
    const std::string& text = boxes->Shown()[0].text;
    EXPECT_NE(text.find("data\\global\\tiles\\A\\m.ds1"), std::string::npos) << text;
    EXPECT_NE(text.find("data\\global\\tiles\\A\\gone.dt1, data\\global\\tiles\\A\\lost.dt1"), std::string::npos)
        << text;
    EXPECT_EQ(viewer->resource->MissingTiles(), 0);
}

}  // namespace
}  // namespace kq
