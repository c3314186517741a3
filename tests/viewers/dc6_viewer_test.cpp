// The DC6 viewer's life with the main window, its counts, commands, saving,
// and the frame boxes and drawing the export uses, in frame and page mode.
#include "viewers/dc6_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/viewer_host.h"
#include "viewers/preview_window.h"

namespace kq {
namespace {

using test::Dc6Bytes;
using test::TestFrame;
using test::HostWindow;
using test::Picture;
using test::Solid;

// Runs a Dc6Viewer over DC6 files built in memory and checks it through the host window's
// controls, the message boxes shown and the pixels it draws into bitmaps. A file is parsed when
// the viewer is constructed, so damage is reported then and later calls see zero counts. Frame
// boxes follow the direction set last, while ComputeBounds and DrawFrame take a display direction
// as an argument. SetPageMode switches the same getters and DrawFrame from single frames to whole
// pages.
class Dc6ViewerTest : public ::testing::Test {
protected:
    // The lists stay empty and host.viewer stays unset, so a test that needs either fills or
    // attaches it itself. The returned viewer is a local of the test and dies before the fixture's
    // members, while the host window still exists to get its button back.
    std::unique_ptr<Dc6Viewer> Open(const std::vector<std::uint8_t>& bytes) {
        bytes_ = bytes;
        auto viewer = std::make_unique<Dc6Viewer>(&host, "data\\global\\test.dc6", bytes_.data(),
                                                  static_cast<int>(bytes_.size()));
        viewer->paletteChoice = &test::TestColors();
        return viewer;
    }

    // Members are destroyed in reverse order, so hw, declared first, outlives the host window.
    HeadlessWindows hw;
    HostWindow host;
    test::ScopedViewState state;
    std::vector<std::uint8_t> bytes_;
};

TEST_F(Dc6ViewerTest, OwnsThePreviewButtonAndSaveAsWhileItLives) {
    const Hwnd button = host.Control(PreviewButtonId);
    ASSERT_NE(button, 0u);
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_EQ(host.MenuState(SaveAsCommand) & MF_GRAYED, MF_GRAYED);
    {
        auto viewer = Open(Dc6Bytes(1, 1, {Solid(2, 2, 'a')}));
        EXPECT_EQ(viewer->IsBusy(), 0);
        // The button is renumbered, not replaced: the old id finds nothing and the new id gives
        // the handle taken at the start.
        EXPECT_EQ(host.Control(PreviewButtonId), 0u);
        EXPECT_EQ(host.Control(Dc6PreviewButtonId), button);
        EXPECT_TRUE(IsWindowEnabled(button));
        EXPECT_EQ(host.MenuState(SaveAsCommand) & MF_GRAYED, 0u);
    }
    // The viewer's destructor has run at the end of the block and must undo all three changes: the
    // id, the enabled state and the menu item.
    EXPECT_EQ(host.Control(PreviewButtonId), button);
    EXPECT_EQ(host.Control(Dc6PreviewButtonId), 0u);
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_EQ(host.MenuState(SaveAsCommand) & MF_GRAYED, MF_GRAYED);
}

TEST_F(Dc6ViewerTest, KeepsItsOwnCopyOfTheBytes) {
    auto viewer = Open(Dc6Bytes(1, 1, {Solid(3, 1, 'c', 0, 0)}));
    // Wiping the caller's buffer after construction shows whether later calls still read it. The
    // right edge is inclusive: Left 0 and width 3 give 0 + 3 - 1 = 2.
    std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0});
    EXPECT_EQ(viewer->GetDirectionCount(), 1);
    EXPECT_EQ(viewer->GetFrameRight(0), 2);
}

TEST_F(Dc6ViewerTest, CountsDirectionsAndFramesPerDirection) {
    std::vector<TestFrame> frames;
    for (int i = 0; i < 8 * 3; ++i) frames.push_back(Solid(1, 1, 'a'));
    auto viewer = Open(Dc6Bytes(8, 3, frames));
    EXPECT_EQ(viewer->GetDirectionCount(), 8);
    EXPECT_EQ(viewer->GetFrameCount(), 3);
    EXPECT_EQ(viewer->directionOrder, DirectionOrderFor(8));
    // One call fills both lists: 8 directions, and the 3 frames of one direction rather than all
    // 24.
    viewer->FillDirectionList();
    EXPECT_EQ(ListGetCount(host.Control(DirectionListId)), 8);
    EXPECT_EQ(ListGetCount(host.Control(FrameListId)), 3);
}

TEST_F(Dc6ViewerTest, ThePreviewButtonOpensThePagePreviewAndSaveAsAsksForATarget) {
    // Save As makes the file's folders in the current directory.
    test::TempDir dir;
    test::ScopedWorkingDirectory cwd(dir.path());
    auto viewer = Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a')}));
    hw.Boxes().Clear();
    viewer->OnCommand(PreviewButtonId, 0);  // not this viewer's button while it lives
    EXPECT_EQ(viewer->previewWindow, nullptr);
    viewer->OnCommand(Dc6PreviewButtonId, 0);
    ASSERT_NE(viewer->previewWindow, nullptr);
    EXPECT_TRUE(IsWindowVisible(viewer->previewWindow->hwnd));
    // The command id is in the low word. The high word 1 is what Windows sends for a keyboard
    // accelerator, so the viewer must not compare the whole value with the id.
    viewer->OnCommand(MakeWParam(SaveAsCommand, 1), 0);
    EXPECT_EQ(hw.Backend().SaveFileRequests().size(), 1u);
    EXPECT_EQ(viewer->IsBusy(), 0);
}

TEST_F(Dc6ViewerTest, SavesTheLoadedBytesUnchangedForDc6InAnyCase) {
    test::TempDir dir;
    const std::vector<std::uint8_t> original = Dc6Bytes(1, 2, {Solid(4, 3, 'd', -2, 5), Solid(1, 1, 'e')});
    auto viewer = Open(original);
    EXPECT_TRUE(viewer->SavesNatively("DC6"));
    // The test does not create a/b, so SaveNative has to make the missing folders.
    EXPECT_TRUE(viewer->SaveNative(dir.path("a/b/upper.dc6").c_str(), "DC6"));
    EXPECT_EQ(test::ReadFileBytes(dir.path("a/b/upper.dc6")), original);
    EXPECT_TRUE(viewer->SavesNatively("dc6"));
    EXPECT_TRUE(viewer->SaveNative(dir.path("lower.dc6").c_str(), "dc6"));
    EXPECT_EQ(test::ReadFileBytes(dir.path("lower.dc6")), original);

    // "dc" and "dc6x" catch a comparison by prefix; only the whole extension counts, in either
    // case.
    for (const char* other : {"gif", "pcx", "bmp", "dc", "dc6x", ""}) {
        EXPECT_FALSE(viewer->SavesNatively(other)) << other;
        EXPECT_FALSE(viewer->SaveNative(dir.path("other.x").c_str(), other)) << other;
    }
    // A refused extension must be turned down before the target file is created.
    EXPECT_FALSE(std::filesystem::exists(dir.path("other.x")));
}

TEST_F(Dc6ViewerTest, FrameBoxesStandOnTheRowAboveTop) {
    auto viewer = Open(Dc6Bytes(1, 2, {Solid(2, 1, 'a', -1, 2), Solid(1, 2, 'b', 3, 0)}));
    // A box runs from Left to Left + width - 1 and from Top - height to Top - 1. Frame 0 (2 x 1 at
    // -1, 2) covers columns -1..0 on row 1; frame 1 (1 x 2 at 3, 0) covers column 3 on rows
    // -2..-1.
    EXPECT_EQ(viewer->GetFrameLeft(0), -1);
    EXPECT_EQ(viewer->GetFrameTop(0), 1);
    EXPECT_EQ(viewer->GetFrameRight(0), 0);
    EXPECT_EQ(viewer->GetFrameBottom(0), 1);
    EXPECT_EQ(viewer->GetFrameLeft(1), 3);
    EXPECT_EQ(viewer->GetFrameTop(1), -2);
    EXPECT_EQ(viewer->GetFrameRight(1), 3);
    EXPECT_EQ(viewer->GetFrameBottom(1), -1);

    // The bounds are the union of both boxes, edges included: 3 - (-1) + 1 = 5 columns and 1 -
    // (-2) + 1 = 4 rows, the size of the bitmap below.
    viewer->ComputeBounds(0);
    EXPECT_EQ(viewer->GetBoundsLeft(), -1);
    EXPECT_EQ(viewer->GetBoundsTop(), -2);
    EXPECT_EQ(viewer->GetBoundsRight(), 3);
    EXPECT_EQ(viewer->GetBoundsBottom(), 1);

    // The export draws each frame at (-boundsLeft, -boundsTop) plus its own
    // box's corner.
    DibBitmap picture(5, 4, 8);
    picture.Fill(test::TestBackground);
    DeviceContext dc;
    for (int f = 0; f < viewer->GetFrameCount(); ++f)
        viewer->DrawFrame(dc, picture, 0, f, -viewer->GetBoundsLeft(), -viewer->GetBoundsTop());
    // Shifted by (1, 2), frame 1 lands in column 4 on rows 0 and 1, and frame 0 in columns 0 and 1
    // on row 3.
    EXPECT_EQ(test::BitmapPicture(picture), (Picture{"----b", "----b", "-----", "aa---"}));
}

TEST_F(Dc6ViewerTest, FrameBoxesFollowTheDirectionSetLast) {
    // 4 directions (display order is file order) of 2 frames: file direction
    // k's frames are k + 1 wide at Left 10 k.
    std::vector<TestFrame> frames;
    // Frames are stored direction by direction, so the direction is the outer loop.
    for (int k = 0; k < 4; ++k)
        for (int f = 0; f < 2; ++f) frames.push_back(Solid(k + 1, 1, static_cast<char>('a' + k), 10 * k, 1));
    auto viewer = Open(Dc6Bytes(4, 2, frames));
    EXPECT_EQ(viewer->GetFrameLeft(1), 0);
    viewer->SetDirection(2, 0);
    EXPECT_EQ(viewer->direction, 2);
    // File direction 2 is 3 wide at Left 20, hence 20..22. Before SetDirection the same frame
    // number gave direction 0's box.
    EXPECT_EQ(viewer->GetFrameLeft(1), 20);
    EXPECT_EQ(viewer->GetFrameRight(1), 22);
    viewer->ComputeBounds(2);
    EXPECT_EQ(viewer->GetBoundsLeft(), 20);
}

TEST_F(Dc6ViewerTest, BoundsAndDrawingFollowTheDisplayDirection) {
    // 8 directions of one frame: file direction k is k + 1 wide at Left 10 k.
    std::vector<TestFrame> frames;
    for (int k = 0; k < 8; ++k) frames.push_back(Solid(k + 1, 1, static_cast<char>('a' + k), 10 * k, 0));
    auto viewer = Open(Dc6Bytes(8, 1, frames));
    // Display direction 0 is file direction 4, display direction 3 file direction 1.
    viewer->ComputeBounds(0);
    // File direction 4 is 5 wide at Left 40, so 40..44; file direction 1 is 2 wide at Left 10, so
    // 10..11.
    EXPECT_EQ(viewer->GetBoundsLeft(), 40);
    EXPECT_EQ(viewer->GetBoundsRight(), 44);
    viewer->ComputeBounds(3);
    EXPECT_EQ(viewer->GetBoundsLeft(), 10);
    EXPECT_EQ(viewer->GetBoundsRight(), 11);

    DibBitmap picture(3, 1, 8);
    picture.Fill(test::TestBackground);
    DeviceContext dc;
    // One row high at Top 0: the row above the origin.
    viewer->DrawFrame(dc, picture, 3, 0, -10, 1);
    EXPECT_EQ(test::BitmapPicture(picture), (Picture{"bb-"}));
    // A frame the direction does not have draws nothing.
    viewer->DrawFrame(dc, picture, 0, 1, -50, 1);  // (file direction 5's frame would land here)
    EXPECT_EQ(test::BitmapPicture(picture), (Picture{"bb-"}));
}

TEST_F(Dc6ViewerTest, PageModeCountsAndDrawsPagesOfTheFirstPagesSize) {
    // Sprite frames (narrower than 256) make one page each.
    auto viewer = Open(Dc6Bytes(1, 3, {Solid(3, 2, 'a', 5, 9), Solid(2, 1, 'b'), TestFrame{{"c.", ".c"}, 0, 0}}));
    ASSERT_EQ(viewer->GetFrameCount(), 3);
    viewer->SetPageMode(1);
    EXPECT_EQ(viewer->GetFrameCount(), 3);
    // Each page has the first page's box, 3 x 2 from (0, 0): the first frame's offsets 5 and 9 do
    // not count, nor does the second frame's smaller size.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(viewer->GetFrameLeft(k), 0);
        EXPECT_EQ(viewer->GetFrameTop(k), 0);
        EXPECT_EQ(viewer->GetFrameRight(k), 2);
        EXPECT_EQ(viewer->GetFrameBottom(k), 1);
    }
    viewer->ComputeBounds(0);
    EXPECT_EQ(viewer->GetBoundsLeft(), 0);
    EXPECT_EQ(viewer->GetBoundsTop(), 0);
    EXPECT_EQ(viewer->GetBoundsRight(), 2);
    EXPECT_EQ(viewer->GetBoundsBottom(), 1);

    // A smaller frame sits at the page's top left, and its transparent pixels and the uncovered
    // rest keep the background.
    const Picture expected[] = {{"aaa", "aaa"}, {"bb-", "---"}, {"c--", "-c-"}};
    DeviceContext dc;
    for (int k = 0; k < 3; ++k) {
        // A new bitmap per page keeps the previous page from showing through.
        DibBitmap picture(3, 2, 8);
        picture.Fill(test::TestBackground);
        viewer->DrawFrame(dc, picture, 0, k, 17, 23);  // the position is not used for pages
        EXPECT_EQ(test::BitmapPicture(picture), expected[k]) << "page " << k;
    }
}

TEST_F(Dc6ViewerTest, DamagedFileIsReportedAndShowsNothing) {
    // The header promises 8 x 4 frames; the offset table is cut short.
    std::vector<std::uint8_t> bytes = Dc6Bytes(8, 4, std::vector<TestFrame>(32, Solid(2, 2, 'a')));
    // The 24-byte header stays, but only 10 of the 32 four-byte table entries do.
    bytes.resize(24 + 40);
    hw.Boxes().Clear();
    auto viewer = Open(bytes);
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Error");
    EXPECT_NE(hw.Boxes().Shown()[0].text.find("data\\global\\test.dc6"), std::string::npos);

    EXPECT_EQ(viewer->GetDirectionCount(), 0);
    EXPECT_EQ(viewer->GetFrameCount(), 0);
    viewer->FillDirectionList();
    EXPECT_EQ(ListGetCount(host.Control(DirectionListId)), 0);
    viewer->ComputeBounds(0);
    // With no frames the bounds come out inverted, left far above right, so they must not be used
    // to size a bitmap.
    EXPECT_EQ(viewer->GetBoundsLeft(), 32000);
    EXPECT_EQ(viewer->GetBoundsBottom(), -32000);
    DibBitmap picture(2, 2, 8);
    picture.Fill(test::TestBackground);
    DeviceContext dc;
    viewer->DrawFrame(dc, picture, 0, 0, 0, 0);
    // Page mode draws by another route than frame mode, so the damaged file is tried in both.
    viewer->SetPageMode(1);
    viewer->DrawFrame(dc, picture, 0, 0, 0, 0);
    EXPECT_EQ(test::BitmapPicture(picture), (Picture{"--", "--"}));

    test::ScopedTestPalette palette;
    host.viewer = viewer.get();
    host.Repaint();
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);  // painting reports nothing more
    // The viewer is destroyed before the host, which would otherwise keep a dangling pointer.
    host.viewer = nullptr;
}

TEST_F(Dc6ViewerTest, EmptyFileIsReportedToo) {
    hw.Boxes().Clear();
    // The length is 0 here and the data pointer may be null, so the constructor has to cope with
    // both.
    auto viewer = Open({});
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(viewer->GetDirectionCount(), 0);
    EXPECT_EQ(viewer->GetFrameCount(), 0);
}

}  // namespace
}  // namespace kq
