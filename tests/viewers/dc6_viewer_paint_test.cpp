// What the DC6 viewer paints into the main window: the header texts at their
// places, and the frame in the preview area at the zoom and pan, placed by
// its offsets, chosen by the lists or the animation.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "tests/viewers/viewer_host.h"
#include "viewers/dc6_viewer.h"

namespace kq {
namespace {

using test::CanvasPicture;
using test::Dc6Bytes;
using test::TestFrame;
using test::HostPreview;
using test::HostWindow;
using test::Picture;
using test::Solid;

class Dc6PaintTest : public ::testing::Test {
protected:
    Dc6PaintTest() { test::TestColors().background = test::TestBackground; }
    ~Dc6PaintTest() override { Close(); }

    // Opens the file as the main window does: lists filled, first direction.
    Dc6Viewer& Open(std::vector<std::uint8_t> bytes) {
        Close();
        bytes_ = std::move(bytes);
        viewer_ = std::make_unique<Dc6Viewer>(&host, "data\\global\\test.dc6", bytes_.data(),
                                              static_cast<int>(bytes_.size()));
        viewer_->paletteChoice = &test::TestColors();
        viewer_->FillDirectionList();
        host.viewer = viewer_.get();
        return *viewer_;
    }
    void Close() {
        host.viewer = nullptr;
        viewer_.reset();
    }
    // The preview's pixels from (x, y) relative to its top-left corner.
    Picture Preview(int x, int y, int width, int height) {
        return CanvasPicture(host.hwnd, HostPreview.left + x, HostPreview.top + y, width, height);
    }
    const DrawnText* Text(std::string_view part) { return hw.FindText(host.hwnd, part); }

    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    HostWindow host;
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<Dc6Viewer> viewer_;
};

TEST_F(Dc6PaintTest, InterfaceImageHasItsTopLeftAtThePan) {
    Open(Dc6Bytes(1, 1, {TestFrame{{"ab.", "cde"}, 0, 0}}));
    PanX = 5;
    PanY = 7;
    host.Repaint();
    EXPECT_EQ(Preview(4, 6, 5, 4), (Picture{"-----", "-ab--", "-cde-", "-----"}));
    EXPECT_EQ(Preview(0, 0, 2, 2), (Picture{"--", "--"}));
}

TEST_F(Dc6PaintTest, SpriteWithOffsetsIsPlacedAroundThePreviewCentre) {
    // The bitmap is 304 x 256 at zoom 1: Left -2 puts the frame at 152 - 2 + pan,
    // Top 1 and height 3 put its top row at 128 + 1 - 3 + pan.
    Open(Dc6Bytes(1, 1, {TestFrame{{"abcd", "e..f", "ghij"}, -2, 1}}));
    PanX = 3;
    PanY = -4;
    host.Repaint();
    EXPECT_EQ(Preview(152, 121, 6, 5), (Picture{"------", "-abcd-", "-e--f-", "-ghij-", "------"}));
}

TEST_F(Dc6PaintTest, AnyOffsetInTheFileCentresEveryFrame) {
    // Frame 0 has no offsets of its own; frame 1's Left makes the file a sprite.
    Open(Dc6Bytes(1, 2, {Solid(1, 1, 'a'), Solid(1, 1, 'b', -5, 0)}));
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 1, 1), (Picture{"-"}));
    EXPECT_EQ(Preview(151, 126, 3, 3), (Picture{"---", "-a-", "---"}));
}

TEST_F(Dc6PaintTest, ZoomStretchesTheBitmap) {
    Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a')}));
    ZoomFactor = 2;
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 3, 3), (Picture{"aa-", "aa-", "---"}));
}

TEST_F(Dc6PaintTest, BitmapWidthRoundsHalvesToEven) {
    // A preview 203 pixels wide at zoom 2 gets a bitmap of round(101.5) = 102
    // columns: a pixel in column 101 shows at the right edge, one in column 102
    // does not exist.
    MoveWindow(host.Control(PreviewFrameId), 9, 151, 205, 258, false);
    ZoomFactor = 2;
    Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a')}));
    PanX = 101;
    host.Repaint();
    EXPECT_EQ(Preview(201, 0, 2, 2), (Picture{"-a", "-a"}));
    PanX = 102;
    host.Repaint();
    EXPECT_EQ(Preview(199, 0, 4, 2), (Picture{"----", "----"}));
}

TEST_F(Dc6PaintTest, PanRoundsToTheNearestPixel) {
    Open(Dc6Bytes(1, 1, {Solid(1, 1, 'a')}));
    PanX = 2.6;
    PanY = 0.5;  // ties to even: 0
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 4, 2), (Picture{"---a", "----"}));
}

TEST_F(Dc6PaintTest, ShowsTheFrameSelectedInTheFrameList) {
    std::vector<TestFrame> frames;
    for (int f = 0; f < 4; ++f) frames.push_back(Solid(1, 1, static_cast<char>('a' + f)));
    Open(Dc6Bytes(1, 4, frames));
    ListSetCurSel(host.Control(FrameListId), 2);
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 1, 1), (Picture{"c"}));
}

TEST_F(Dc6PaintTest, AFrameBeyondTheNewFileShowsItsFirstFrame) {
    std::vector<TestFrame> ten;
    for (int f = 0; f < 10; ++f) ten.push_back(Solid(1, 1, static_cast<char>('a' + f)));
    Open(Dc6Bytes(1, 10, ten));
    ListSetCurSel(host.Control(FrameListId), 9);
    AnimationCounter = 9;  // as the frame list's change sets it
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 1, 1), (Picture{"j"}));

    // The next file has 4 frames; the frame list still selects 9.
    std::vector<TestFrame> four;
    for (int f = 0; f < 4; ++f) four.push_back(Solid(1, 1, static_cast<char>('p' + f)));
    Close();
    bytes_ = Dc6Bytes(1, 4, four);
    viewer_ = std::make_unique<Dc6Viewer>(&host, "b.dc6", bytes_.data(), static_cast<int>(bytes_.size()));
    viewer_->paletteChoice = &test::TestColors();
    host.viewer = viewer_.get();
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 1, 1), (Picture{"p"}));
    // No header for a frame the file does not have.
    EXPECT_NE(Text("Direction in file:"), nullptr);
    EXPECT_EQ(Text("width:"), nullptr);

    // And while animating, the counter left at 9.
    viewer_->FillDirectionList();
    viewer_->animating = 1;
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 1, 1), (Picture{"p"}));
}

TEST_F(Dc6PaintTest, AnimationShowsTheCounterWhileTheTextFollowsTheList) {
    Dc6Viewer& viewer = Open(Dc6Bytes(1, 3, {Solid(1, 1, 'a'), Solid(2, 1, 'b'), Solid(3, 1, 'c')}));
    ListSetCurSel(host.Control(FrameListId), 1);
    viewer.animating = 1;
    AnimationCounter = 2;
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 4, 2), (Picture{"ccc-", "----"}));
    ASSERT_NE(Text("width:"), nullptr);
    EXPECT_EQ(Text("width:")->text, "width:\t\t2");
}

TEST_F(Dc6PaintTest, WithoutSelectionsShowsTheFirstFrameOfTheFirstFileDirection) {
    std::vector<TestFrame> frames;
    for (int k = 0; k < 8; ++k) frames.push_back(Solid(1, 1, static_cast<char>('a' + k)));
    Open(Dc6Bytes(8, 1, frames));
    ListSetCurSel(host.Control(DirectionListId), -1);
    ListSetCurSel(host.Control(FrameListId), -1);
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 1, 1), (Picture{"a"}));
    ASSERT_NE(Text("Direction in file:"), nullptr);
    EXPECT_EQ(Text("Direction in file:")->text, "Direction in file:\t0");
    EXPECT_EQ(Text("width:"), nullptr);
}

TEST_F(Dc6PaintTest, FramesAreDrawnThroughTheChosenColourMap) {
    LoadedFile maps{AllocBlock(256), 256};
    for (int i = 0; i < 256; ++i) maps.bytes[i] = static_cast<std::uint8_t>(i == 1 ? 5 : i);  // a -> e
    test::TestColors().chosenShift = std::move(maps);
    test::TestColors().maps.shiftMapIndex = 0;
    Open(Dc6Bytes(1, 1, {TestFrame{{"ab"}, 0, 0}}));
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 3, 1), (Picture{"eb-"}));
}

TEST_F(Dc6PaintTest, ADamagedFrameShowsANoteAndNothingWhileTheOthersDraw) {
    std::vector<std::uint8_t> bytes = Dc6Bytes(1, 2, {Solid(1, 1, 'a'), Solid(1, 1, 'b')});
    ByteReader table(std::span<const std::uint8_t>(bytes).subspan(24 + 4, 4));
    const std::uint32_t at = table.U32();
    const std::uint8_t wide[4] = {0x70, 0x11, 0x01, 0};  // 70000 pixels
    std::memcpy(&bytes[at + 4], wide, 4);
    hw.Boxes().Clear();
    Open(std::move(bytes));
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);

    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 1, 1), (Picture{"a"}));
    EXPECT_EQ(Text("Damaged frame"), nullptr);

    ListSetCurSel(host.Control(FrameListId), 1);
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 1, 1), (Picture{"-"}));
    ASSERT_NE(Text("Damaged frame"), nullptr);
    EXPECT_EQ(Text("Damaged frame")->text, "Damaged frame, not drawn: it is 70000 pixels wide, more than 65535");
    EXPECT_EQ(Text("width:")->text, "width:		0");
}

TEST_F(Dc6PaintTest, WritesBothHeadersAtTheirPlaces) {
    // 8 directions of 2 frames; display direction 2 is file direction 5, so
    // frame 1 there is absolute frame 11.
    std::vector<TestFrame> frames(16, Solid(1, 1, 'a'));
    frames[11] = Solid(3, 2, 'b', -4, 7);
    std::vector<std::uint8_t> bytes = Dc6Bytes(8, 2, frames);
    ByteReader table(std::span<const std::uint8_t>(bytes).subspan(24 + 4 * 11, 8));
    const std::uint32_t at = table.U32();
    const std::uint32_t next = table.U32();
    // Fields the writer leaves 0, made telling.
    const std::uint8_t flipped[4] = {1, 0, 0, 0}, unused[4] = {77, 0, 0, 0};
    std::memcpy(&bytes[at], flipped, 4);
    std::memcpy(&bytes[at + 20], unused, 4);

    Open(std::move(bytes));
    ListSetCurSel(host.Control(DirectionListId), 2);
    ListSetCurSel(host.Control(FrameListId), 1);
    host.Repaint();

    char nextText[32];
    std::snprintf(nextText, sizeof nextText, "ignored:\t%08x", next);
    struct Line {
        std::string text;
        int x, y;
    } lines[] = {
        {"Version:\t6", 20, 10},
        {"Flags:\t\t00000001", 20, 26},
        {"Encoding:\t00000000", 20, 42},
        {"Pad bytes:\teeeeeeee", 20, 58},
        {"nDirections:\t00000008", 20, 74},
        {"nBlocks:\t00000002", 20, 90},
        {"Direction in file:\t5", 340, 10},
        {"Flipped ?:\t1", 340, 42},
        {"width:\t\t3", 340, 58},
        {"height:\t2", 340, 74},
        {"Left:\t\t-4", 340, 90},
        {"Top:\t\t7", 340, 106},
        {"ignored:\t77", 340, 122},
        {nextText, 340, 138},
        {"len (ignored):\t10", 340, 154},  // two rows of a 3-pixel literal run and the row end
    };
    for (const Line& line : lines) {
        const DrawnText* drawn = Text(line.text);
        ASSERT_NE(drawn, nullptr) << line.text;
        EXPECT_EQ(drawn->text, line.text);
        EXPECT_EQ(drawn->x, line.x) << line.text;
        EXPECT_EQ(drawn->y, line.y) << line.text;
    }
    EXPECT_EQ(hw.Texts(host.hwnd).size(), std::size(lines));
    EXPECT_NE(next, at);

    // Each block's values start in one column, one or two tabs alike, and
    // after every label of the block.
    for (int x : {20, 340}) {
        std::vector<int> valueColumns;
        int labelsEnd = 0;
        for (const Line& line : lines) {
            if (line.x != x) continue;
            const DrawnText* drawn = Text(line.text);
            ASSERT_FALSE(drawn->columns.empty()) << line.text;
            valueColumns.push_back(drawn->columns.back());
            DeviceContext measure;
            labelsEnd = std::max(labelsEnd, x + measure.GetTextExtent(line.text.substr(0, line.text.find('\t'))).width);
        }
        ASSERT_FALSE(valueColumns.empty());
        EXPECT_EQ(std::count(valueColumns.begin(), valueColumns.end(), valueColumns.front()),
                  static_cast<std::ptrdiff_t>(valueColumns.size()))
            << "block at " << x;
        EXPECT_GT(valueColumns.front(), labelsEnd) << "block at " << x;
    }
}

}  // namespace
}  // namespace kq
