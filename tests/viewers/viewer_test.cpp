// The viewer base: the direction and frame lists, the preview rectangle,
// commands, the bit reader, the common bounds and the information pane.
#include "viewers/viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/viewers/viewer_host.h"

namespace kq {
namespace {

using test::HostPreview;
using test::HostWindow;

// A viewer with the counts and frame boxes a test gives it.
class TestViewer final : public Viewer {
public:
    // Viewer keeps the pointer, not a copy, so bytes passed in must outlive the viewer. The
    // default is an empty vector with size 0, for tests that don't read the file.
    explicit TestViewer(DialogWindow* host, const std::vector<std::uint8_t>& bytes = {},
                        const std::string& path = "data\\test.bin")
        : Viewer(host, path, bytes.data(), static_cast<int>(bytes.size())) {}

    int GetDirectionCount() override { return directions; }
    int GetFrameCount() override { return static_cast<int>(boxes.size()); }
    void SaveAs() override { ++saveAsCalls; }
    // The base class takes the boxes through the GetFrame functions and leaves their union in
    // boundsLeft and the other three, which the getters below hand back.
    void ComputeBounds(int) override { ComputeBoundsFromFrames(); }
    void DrawFrame(DeviceContext&, DibBitmap&, int, int, int, int) override {}
    int GetBoundsLeft() override { return boundsLeft; }
    int GetBoundsTop() override { return boundsTop; }
    int GetBoundsRight() override { return boundsRight; }
    int GetBoundsBottom() override { return boundsBottom; }
    int GetFrameLeft(int f) override { return boxes[static_cast<std::size_t>(f)].left; }
    int GetFrameTop(int f) override { return boxes[static_cast<std::size_t>(f)].top; }
    int GetFrameRight(int f) override { return boxes[static_cast<std::size_t>(f)].right; }
    int GetFrameBottom(int f) override { return boxes[static_cast<std::size_t>(f)].bottom; }

    int directions = 0;
    std::vector<Rect> boxes;
    int saveAsCalls = 0;
};

std::vector<std::string> Entries(Hwnd list) {
    std::vector<std::string> texts;
    // A text that can't be read becomes "?", so the comparison fails with a readable list.
    for (int i = 0; i < ListGetCount(list); ++i) texts.push_back(ListGetText(list, i).value_or("?"));
    return texts;
}

class ViewerTest : public ::testing::Test {
protected:
    // The window system comes before the host, whose constructor creates a window in it, and is
    // destroyed after it.
    HeadlessWindows hw;
    HostWindow host;
};

TEST_F(ViewerTest, StartsIdleAtDirectionZeroWithItsOwnCopyOfThePath) {
    std::string path = "data\\global\\ui\\panel.bin";
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    TestViewer viewer(&host, bytes, path);
    path = "changed";
    EXPECT_EQ(viewer.fileSize, 3);
    EXPECT_EQ(viewer.fileBytes, bytes.data());
    EXPECT_EQ(viewer.mainWindow, &host);
    EXPECT_EQ(viewer.filePath, "data\\global\\ui\\panel.bin");
    EXPECT_EQ(viewer.direction, 0);
    EXPECT_EQ(viewer.bitCursor, 0);
    EXPECT_EQ(viewer.IsBusy(), 0);
    EXPECT_EQ(viewer.pageMode, 0);
    EXPECT_EQ(viewer.animating, 0);
    viewer.SetPageMode(1);
    EXPECT_EQ(viewer.pageMode, 1);
}

TEST_F(ViewerTest, DirectionListKeepsASelectionStillInRange) {
    const Hwnd directions = host.Control(DirectionListId);
    // With four directions the valid selections are 0 to 3: 3 is the last one kept and 4 the first
    // to fall back to 0, as does -1, a list with nothing selected.
    struct Case {
        int previous;
        int expected;
    } cases[] = {{7, 0}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    for (const Case& c : cases) {
        // The list as the previous viewer left it: 8 directions.
        ListResetContent(directions);
        for (int d = 0; d < 8; ++d) ListAddString(directions, std::to_string(d));
        ListSetCurSel(directions, c.previous);

        TestViewer viewer(&host);
        viewer.directions = 4;
        viewer.FillDirectionList();
        EXPECT_EQ(ListGetCurSel(directions), c.expected) << "previous selection " << c.previous;
        // Direction texts carry a leading space; the frame texts in the next test don't.
        EXPECT_EQ(Entries(directions), (std::vector<std::string>{" 0", " 1", " 2", " 3"}));
    }
}

TEST_F(ViewerTest, DirectionListAlsoRefillsTheFrameListFromItsStart) {
    const Hwnd frames = host.Control(FrameListId);
    // Twenty stale rows against twelve frames: the result can be right only if the old rows are
    // cleared, not added to.
    for (int f = 0; f < 20; ++f) ListAddString(frames, "old");
    ListSetCurSel(frames, 15);
    TestViewer viewer(&host);
    viewer.directions = 1;
    viewer.boxes.resize(12);
    viewer.FillDirectionList();
    const std::vector<std::string> texts = Entries(frames);
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0], "0");
    EXPECT_EQ(texts[11], "11");
    EXPECT_EQ(ListGetCurSel(frames), 0);
}

TEST_F(ViewerTest, EmptyListsHaveNoSelection) {
    TestViewer viewer(&host);
    viewer.FillDirectionList();
    EXPECT_EQ(ListGetCount(host.Control(DirectionListId)), 0);
    EXPECT_EQ(ListGetCurSel(host.Control(DirectionListId)), -1);
    EXPECT_EQ(ListGetCurSel(host.Control(FrameListId)), -1);
}

TEST_F(ViewerTest, PreviewRectangleLiesOnePixelInsideTheFrame) {
    TestViewer viewer(&host);
    Rect r{};
    Rect& same = viewer.GetPreviewRect(r);
    EXPECT_EQ(&same, &r);
    EXPECT_EQ(r.left, HostPreview.left);
    EXPECT_EQ(r.top, HostPreview.top);
    EXPECT_EQ(r.right, HostPreview.right);
    EXPECT_EQ(r.bottom, HostPreview.bottom);

    // Edges are inclusive: 100 x 50 at 20, 30 covers 20 to 119 and 30 to 79, and one pixel less on
    // each side gives 21 to 118 and 31 to 78. The second query also shows that the rectangle
    // follows the control when it moves.
    MoveWindow(host.Control(PreviewFrameId), 20, 30, 100, 50, false);
    viewer.GetPreviewRect(r);
    EXPECT_EQ(r.left, 21);
    EXPECT_EQ(r.top, 31);
    EXPECT_EQ(r.right, 118);
    EXPECT_EQ(r.bottom, 78);
}

TEST_F(ViewerTest, OnlyTheLowWordOfACommandCounts) {
    TestViewer viewer(&host);
    viewer.OnCommand(SaveAsCommand, 0);
    viewer.OnCommand(MakeWParam(SaveAsCommand, 1), 0);  // a menu notification
    EXPECT_EQ(viewer.saveAsCalls, 2);
    viewer.OnCommand(SaveAsCommand + 1, 0);
    // Here the command sits in the high word and the low word is 1, so nothing is saved and the
    // count stays at 2.
    viewer.OnCommand(MakeWParam(1, SaveAsCommand), 0);
    EXPECT_EQ(viewer.saveAsCalls, 2);
}

TEST_F(ViewerTest, SaveAsRunsTheExportDriver) {
    // Leaves SaveAs, SavesNatively and SaveNative to the base class, which is what this test is
    // about; TestViewer replaces SaveAs with a counter.
    class PlainViewer final : public Viewer {
    public:
        using Viewer::Viewer;
        void ComputeBounds(int) override {}
        void DrawFrame(DeviceContext&, DibBitmap&, int, int, int, int) override {}
        int GetBoundsLeft() override { return 0; }
        int GetBoundsTop() override { return 0; }
        int GetBoundsRight() override { return 0; }
        int GetBoundsBottom() override { return 0; }
        int GetFrameLeft(int) override { return 0; }
        int GetFrameTop(int) override { return 0; }
        int GetFrameRight(int) override { return 0; }
        int GetFrameBottom(int) override { return 0; }
    } viewer(&host, "x.dc6", nullptr, 0);
    hw.Boxes().Clear();
    viewer.OnCommand(MakeWParam(SaveAsCommand, 1), 0);
    // The export driver asks for a target (here cancelled).
    EXPECT_EQ(hw.Backend().SaveFileRequests().size(), 1u);
    EXPECT_TRUE(hw.Boxes().Shown().empty());
    EXPECT_FALSE(viewer.SavesNatively("dc6"));
    EXPECT_FALSE(viewer.SaveNative("x", "dc6"));
}

TEST_F(ViewerTest, ReadBitsTakesTheLowestBitFirstAcrossBytes) {
    const std::vector<std::uint8_t> bytes{0xFF, 0x00, 0x0F, 0x00};
    TestViewer viewer(&host, bytes);
    viewer.bitCursor = 3;
    // Taken as one little-endian number the bytes are 0x000F00FF; shifted right by 3 that is
    // 0x1E01F, which fits the 20 bits asked for.
    EXPECT_EQ(viewer.ReadBits(20), 0x1E01Fu);
    EXPECT_EQ(viewer.bitCursor, 23);
    EXPECT_EQ(viewer.ReadBits(0), 0u);
    EXPECT_EQ(viewer.bitCursor, 23);

    viewer.bitCursor = 0;
    EXPECT_EQ(viewer.ReadBits(32), 0x000F00FFu);
    // Bits 4 to 11 are the upper half of 0xFF and the lower half of 0x00, and the half read first
    // lands in the low digit: 0x0F. The next read takes bit 12, a zero.
    viewer.bitCursor = 4;
    EXPECT_EQ(viewer.ReadBits(8), 0x0Fu);
    EXPECT_EQ(viewer.ReadBits(1), 0u);
}

TEST_F(ViewerTest, ReadBitsPastTheEndReadsZerosAndStillAdvances) {
    const std::vector<std::uint8_t> bytes{0xFF, 0xFF};
    TestViewer viewer(&host, bytes);
    viewer.bitCursor = 12;
    EXPECT_EQ(viewer.ReadBits(8), 0x0Fu);  // four bits inside, four beyond
    EXPECT_EQ(viewer.bitCursor, 20);
    // The cursor is now at 20, past the 16 bits there are; it still moves on, to 52, and isn't
    // held at the end.
    EXPECT_EQ(viewer.ReadBits(32), 0u);
    EXPECT_EQ(viewer.bitCursor, 52);
    viewer.bitCursor = 0;
    EXPECT_EQ(viewer.ReadBits(40), 0xFFFFu);  // only the advance is meaningful beyond 32
    EXPECT_EQ(viewer.bitCursor, 40);

    TestViewer empty(&host);
    EXPECT_EQ(empty.ReadBits(16), 0u);
    EXPECT_EQ(empty.bitCursor, 16);
}

TEST_F(ViewerTest, BoundsWithoutFramesStayAtTheirExtremes) {
    TestViewer viewer(&host);
    viewer.ComputeBounds(0);
    // The extremes are inverted, left above right, so that the first ordinary box replaces all
    // four; left above right therefore means that no frame was counted.
    EXPECT_EQ(viewer.GetBoundsLeft(), 32000);
    EXPECT_EQ(viewer.GetBoundsTop(), 32000);
    EXPECT_EQ(viewer.GetBoundsRight(), -32000);
    EXPECT_EQ(viewer.GetBoundsBottom(), -32000);
}

TEST_F(ViewerTest, BoundsAreTheUnionOfTheFrameBoxes) {
    TestViewer viewer(&host);
    // No one box supplies the whole union: left and bottom come from the first, top from the
    // second and right from the third.
    viewer.boxes = {{-3, 4, 10, 20}, {5, -7, 8, 9}, {0, 0, 12, 1}};
    viewer.ComputeBounds(0);
    EXPECT_EQ(viewer.GetBoundsLeft(), -3);
    EXPECT_EQ(viewer.GetBoundsTop(), -7);
    EXPECT_EQ(viewer.GetBoundsRight(), 12);
    EXPECT_EQ(viewer.GetBoundsBottom(), 20);
}

TEST_F(ViewerTest, DetailLinesGoToTheDetailList) {
    TestViewer viewer(&host);
    viewer.AddDetailLine("Frame\t0");
    viewer.AddDetailLine("Width\t12");
    EXPECT_EQ(Entries(host.Control(DetailListId)), (std::vector<std::string>{"Frame\t0", "Width\t12"}));
}

TEST_F(ViewerTest, TextLinesAreDrawnWhereAsked) {
    Canvas canvas(200, 100);
    DeviceContext dc(canvas);
    struct Sink final : TextSink {
        void OnTextDrawn(const DrawnText& t) override { texts.push_back(t); }
        std::vector<DrawnText> texts;
    } sink;
    // The sink receives each line whole, tabs included, with the point it was asked for, so the
    // test needs no pixels or font widths.
    dc.SetTextSink(&sink);
    Viewer::DrawTabbedLine(dc, 20, 26, "Flags:\t\t00000001");
    Viewer::DrawTextLine(dc, 5, 7, "plain");
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[0].text, "Flags:\t\t00000001");
    EXPECT_EQ(sink.texts[0].x, 20);
    EXPECT_EQ(sink.texts[0].y, 26);
    EXPECT_EQ(sink.texts[1].text, "plain");
    EXPECT_EQ(sink.texts[1].x, 5);
    EXPECT_EQ(sink.texts[1].y, 7);
}

TEST_F(ViewerTest, ExportsWithTheCurrentPalette) {
    test::ScopedTestPalette palette;
    TestViewer viewer(&host);
    viewer.paletteChoice = &test::TestColors();
    EXPECT_EQ(viewer.GetPalette(), test::TestColors().palette.get());
    // Rules out that the two pointers above are equal merely by both being null.
    EXPECT_NE(viewer.GetPalette(), nullptr);
}

TEST(ViewerWithoutWindow, ListsAndRectanglesDoNothing) {
    // A plain TEST, with no HeadlessWindows and a null host, so there are no controls to fill or
    // measure. Three directions give the list something to add.
    TestViewer viewer(nullptr);
    viewer.directions = 3;
    viewer.FillDirectionList();
    viewer.AddDetailLine("x");
    Rect r{};
    viewer.GetPreviewRect(r);
    // Edges are inclusive, so right equal to left would still be one pixel wide; empty means right
    // below left.
    EXPECT_LT(r.right, r.left);
}

}  // namespace
}  // namespace kq
