// The DT1 viewer: the file's and the tile's headers at their places and the
// tile drawn at its anchor in the preview.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "viewers/dt1_viewer.h"
#include "tests/support/level_builder.h"
#include "tests/viewers/viewer_host.h"

namespace kq {
namespace {

using test::BlockPicture;
using test::BuildDt1;
using test::BuiltTile;
using test::RunLengthBlock;

// Each test calls Open once and then reads the headless host's texts and canvas. Members are
// destroyed in reverse order, so the viewer goes before the bytes it was given a pointer to.
class Dt1ViewerTest : public ::testing::Test {
protected:
    // Gives untouched preview pixels the index that CanvasPicture reads back as '-'.
    Dt1ViewerTest() { test::TestColors().background = test::TestBackground; }
    ~Dt1ViewerTest() override {
        // The host holds a raw pointer, so it is cleared before the viewer is destroyed.
        host.viewer = nullptr;
        viewer.reset();
    }
    void Open(const test::LevelBytes& file) {
        // The viewer gets a pointer and a length, so the file is copied into the fixture instead
        // of being left in the caller's temporary.
        bytes = file;
        viewer = std::make_unique<Dt1Viewer>(&host, "data\\global\\tiles\\demo.dt1", bytes.data(),
                                             static_cast<int>(bytes.size()));
        // Palette and direction list are set before the host sees the viewer, because the repaint
        // below draws with them.
        viewer->paletteChoice = &test::TestColors();
        viewer->FillDirectionList();
        host.viewer = viewer.get();
        host.Repaint();
    }
    // The result is null when no drawn text matches, which the tests use to check absence as well
    // as presence.
    const DrawnText* Text(std::string_view part) { return hw.FindText(host.hwnd, part); }

    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    test::HostWindow host;
    test::LevelBytes bytes;
    std::unique_ptr<Dt1Viewer> viewer;
};

TEST_F(Dt1ViewerTest, ShowsTheFileAndTileHeadersAndDrawsTheTileAtTheAnchor) {
    // One row of 32 pixels, all index 0 but the first, so the tile paints a single pixel, the 'c'
    // (index 3) looked for in the preview.
    BlockPicture dot(1, std::vector<std::uint8_t>(32, 0));
    dot[0][0] = 3;
    Open(BuildDt1({BuiltTile{.direction = 2,
                             .roofHeight = -1,
                             .sound = 4,
                             .animated = 1,
                             .height = -32,
                             .width = 32,
                             .unknown04 = 9,
                             .orientation = 1,
                             .mainIndex = 5,
                             .subIndex = 6,
                             .rarity = 7,
                             .unknown05 = 0xABC,
                             .blocks = {RunLengthBlock(0, 0, dot)}}}));
    EXPECT_EQ(viewer->GetFrameCount(), 1);
    // The file's lines start at x 20 and the tile's at x 340, both from y 20 in steps of 16; the
    // thirteenth tile line is at 20 + 12 * 16 = 212.
    const std::pair<const char*, std::pair<int, int>> lines[] = {
        {"Version : \t7", {20, 20}},         {"Unknown : \t0", {20, 36}},
        {"Tiles : \t1", {20, 52}},           {"Direction : \t2", {340, 20}},
        {"Roof Height : \t-1", {340, 36}},   {"Sound : \t4", {340, 52}},
        {"Animated : \t1", {340, 68}},       {"Height : \t-32", {340, 84}},
        {"Width : \t32", {340, 100}},        {"Unknown04 : \t9", {340, 116}},
        {"Orientation : \t1", {340, 132}},   {"Main/Sub Index : \t5 / 6", {340, 148}},
        {"Frame/Rarity : \t7", {340, 164}},  {"Unknown05 : \t00000abc", {340, 180}},
        {"Blocks : \t1", {340, 196}},        {"Block length : \t3", {340, 212}},
    };
    for (const auto& [text, at] : lines) {
        const DrawnText* t = Text(text);
        ASSERT_TRUE(t) << text;
        // Text searches by part, so "Width : \t32" could also be found inside a longer value;
        // comparing the whole text rules that out.
        EXPECT_EQ(t->text, text);
        EXPECT_EQ(t->x, at.first) << text;
        EXPECT_EQ(t->y, at.second) << text;
    }
    // The preview bitmap is 304 x 256: the anchor at (152 - 80, 256 - 128 - 40),
    // the wall's pixel one row lower for the Roof Height of -1.
    const test::Picture around =
        test::CanvasPicture(host.hwnd, test::HostPreview.left + 71, test::HostPreview.top + 88, 3, 3);
    // The patch starts at (71, 88), so its middle is (72, 89): the anchor (72, 88) plus the one
    // row. The background around it exposes a shift by one pixel in any direction.
    EXPECT_EQ(around, (test::Picture{"---", "-c-", "---"}));
}

TEST_F(Dt1ViewerTest, VersionSixShowsOnlyTheNotice) {
    Open(BuildDt1({BuiltTile{}}, 6));
    EXPECT_EQ(viewer->GetFrameCount(), 0);
    EXPECT_TRUE(Text("Can't display this version"));
    // The label is searched without a number, so a version line with any value would fail here.
    EXPECT_FALSE(Text("Version : "));
}

}  // namespace
}  // namespace kq
