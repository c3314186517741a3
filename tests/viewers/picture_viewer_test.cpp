// The PCX and BMP viewers with the main window: one direction of one frame,
// "Save As" while they live, the picture in the preview at the pan (PCX at
// its header's position and in its own palette), the boxes and drawing the
// export uses, saving unchanged, and damaged files shown as background.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault_text.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/viewer_host.h"
#include "viewers/bmp_viewer.h"
#include "viewers/pcx_viewer.h"

namespace kq {
namespace {

using test::Bytes;
using test::CanvasPicture;
using test::HostPreview;
using test::HostWindow;
using test::IndexRows;
using test::Picture;

// Rows of the host's test-picture letters as indexes ('a' = 1).
IndexRows Letters(const Picture& picture) {
    // Each string becomes one row of bytes. The reference r is used only until the next
    // emplace_back, which may move the rows.
    IndexRows rows;
    for (const std::string& row : picture) {
        Bytes& r = rows.emplace_back();
        for (char c : row) r.push_back(test::IndexOf(c));
    }
    return rows;
}

// A palette block whose colours are the host's test colours of other
// indexes: index i shows as the test colour of 255 - i.
Bytes ReversedTestPalette() {
    // Three bytes for each of the 256 entries, 768 in all, taken from each colour's highest byte
    // to its lowest. Index 1, for example, gets the test colour of 254.
    Bytes rgb;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = test::TestColor(255 - i);
        rgb.push_back(static_cast<std::uint8_t>(c >> 16));
        rgb.push_back(static_cast<std::uint8_t>(c >> 8));
        rgb.push_back(static_cast<std::uint8_t>(c));
    }
    return rgb;
}

class PictureViewerTest : public ::testing::Test {
protected:
    PictureViewerTest() { test::TestColors().background = test::TestBackground; }
    ~PictureViewerTest() override { Close(); }

    template <class V>
    V& Open(Bytes bytes, const char* path) {
        Close();
        bytes_ = std::move(bytes);
        auto* viewer = new V(&host, path, bytes_.data(), static_cast<int>(bytes_.size()));
        viewer_.reset(viewer);
        viewer->paletteChoice = &test::TestColors();
        viewer->FillDirectionList();
        host.viewer = viewer;
        return *viewer;
    }
    void Close() {
        host.viewer = nullptr;
        viewer_.reset();
    }
    Picture Preview(int x, int y, int width, int height) {
        return CanvasPicture(host.hwnd, HostPreview.left + x, HostPreview.top + y, width, height);
    }

    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    HostWindow host;
    // Declared before viewer_ so that it is destroyed after it, since the viewer was constructed
    // on this buffer.
    Bytes bytes_;
    std::unique_ptr<Viewer> viewer_;
};

TEST_F(PictureViewerTest, BothHaveOneFrameAndEnableSaveAsWhileTheyLive) {
    const Bytes pcx = test::BuildPcx({.rows = Letters({"ab"})});
    const Bytes bmp =
        test::BuildBmp({.width = 1, .height = 1, .bitsPerPixel = 8, .pixels = {{1}}, .colorTable = Bytes(1024)});
    for (int kind = 0; kind < 2; ++kind) {
        // On the second round this also shows that closing the first viewer left the menu item
        // grayed for the next one.
        EXPECT_NE(host.MenuState(SaveAsCommand) & MF_GRAYED, 0u);
        // The casts give both branches the single type Viewer&, so the same checks run on either
        // class.
        Viewer& viewer = kind == 0 ? static_cast<Viewer&>(Open<PcxViewer>(pcx, "a.pcx"))
                                   : static_cast<Viewer&>(Open<BmpViewer>(bmp, "a.bmp"));
        EXPECT_EQ(host.MenuState(SaveAsCommand) & MF_GRAYED, 0u);
        EXPECT_EQ(viewer.GetDirectionCount(), 1);
        EXPECT_EQ(viewer.GetFrameCount(), 1);
        EXPECT_EQ(ListGetCount(host.Control(DirectionListId)), 1);
        EXPECT_EQ(ListGetCount(host.Control(FrameListId)), 1);
        EXPECT_EQ(viewer.IsBusy(), 0);
        Close();
        EXPECT_NE(host.MenuState(SaveAsCommand) & MF_GRAYED, 0u);
    }
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(PictureViewerTest, APcxIsDrawnAtThePanPlusItsCornerInItsOwnPalette) {
    PcxViewer& viewer = Open<PcxViewer>(
        test::BuildPcx({.rows = Letters({"abc", "def"}), .xmin = 10, .ymin = 20, .palette = ReversedTestPalette()}),
        "data\\global\\ui\\x.pcx");
    ASSERT_NE(viewer.GetPalette(), test::TestColors().palette.get());
    EXPECT_EQ(viewer.GetPalette()->GetEntryPixel(1) & 0xFFFFFF, test::TestColor(254));
    PanX = 2;
    PanY = 3;
    host.Repaint();
    // Drawn in its own palette: index 1 shows the colour the host's palette
    // gives 254; the background index 200 shows that of 55.
    const WindowRecord* record = FindWindowRecord(host.hwnd);
    ASSERT_NE(record, nullptr);
    auto at = [&](int x, int y) { return record->canvas.Pixel(HostPreview.left + x, HostPreview.top + y); };
    EXPECT_EQ(at(12, 23), test::TestColor(254));
    EXPECT_EQ(at(14, 24), test::TestColor(249));
    EXPECT_EQ(at(11, 23), test::TestColor(55));
    EXPECT_EQ(at(15, 23), test::TestColor(55));

    // The export box starts at the corner; drawn at minus the corner, the
    // picture starts at the origin.
    viewer.ComputeBounds(0);
    EXPECT_EQ(viewer.GetBoundsLeft(), 10);
    EXPECT_EQ(viewer.GetBoundsTop(), 20);
    EXPECT_EQ(viewer.GetBoundsRight(), 12);
    EXPECT_EQ(viewer.GetBoundsBottom(), 21);
    DibBitmap picture(4, 3, 8);
    picture.Fill(test::TestBackground);
    DeviceContext dc;
    viewer.DrawFrame(dc, picture, 0, 0, -viewer.GetBoundsLeft(), -viewer.GetBoundsTop());
    EXPECT_EQ(test::BitmapPicture(picture), (Picture{"abc-", "def-", "----"}));
}

// The header fields go to the information pane as the other viewers write
// theirs: labels and values in two blocks, the values of each block in one
// column.
TEST_F(PictureViewerTest, ThePcxAndBmpHeadersAreInTheInformationPane) {
    Open<PcxViewer>(test::BuildPcx({.rows = Letters({"abc", "def"}), .xmin = 10, .ymin = 20}), "data\\x.pcx");
    host.Repaint();
    auto texts = [&] {
        std::vector<std::string> all;
        for (const DrawnText& t : hw.Texts(host.hwnd)) all.push_back(t.text);
        return all;
    };
    auto has = [&](const std::string& text) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    for (const char* line : {"Manufacturer:\t0a", "Bits per pixel:\t8", "xmin:\t\t10", "ymin:\t\t20", "xmax:\t\t12",
                             "ymax:\t\t21", "Size:\t\t3 x 2"})
        EXPECT_TRUE(has(line)) << line;
    std::vector<int> right;
    for (const DrawnText& t : hw.Texts(host.hwnd))
        if (t.x == 340 && !t.columns.empty()) right.push_back(t.columns.back());
    ASSERT_EQ(right.size(), 6u);
    EXPECT_EQ(std::count(right.begin(), right.end(), right.front()), 6);

    Close();
    Open<BmpViewer>(test::BuildBmp({.width = 3, .height = 2, .bitsPerPixel = 8, .pixels = {{1, 2, 3}, {4, 5, 6}}, .colorTable = Bytes(1024, 0)}), "data\\x.bmp");
    host.Repaint();
    for (const char* line : {"Width:\t\t3", "Height:\t\t2 (bottom-up)", "Bits per pixel:\t8", "Compression:\t0"})
        EXPECT_TRUE(has(line)) << line;
}

TEST_F(PictureViewerTest, APcxWithoutPaletteUsesTheCurrentOneAndTheColourMap) {
    PcxViewer& viewer = Open<PcxViewer>(test::BuildPcx({.rows = Letters({"ab", "c."})}), "x.pcx");
    EXPECT_EQ(viewer.GetPalette(), test::TestColors().palette.get());
    host.Repaint();
    // Index 0 is opaque in a picture.
    EXPECT_EQ(Preview(0, 0, 3, 3), (Picture{"ab-", "c.-", "---"}));
}

TEST_F(PictureViewerTest, AFullScreenPcxHasTheBoundsOfItsSize) {
    IndexRows rows = test::PatternRows(640, 480);
    PcxViewer& viewer = Open<PcxViewer>(test::BuildPcx({.rows = rows, .palette = test::RampRgb()}), "x.pcx");
    // With its corner at the origin, a picture of 640 x 480 ends at 639 and 479, since the bounds
    // include the last column and row.
    viewer.ComputeBounds(0);
    EXPECT_EQ(viewer.GetBoundsLeft(), 0);
    EXPECT_EQ(viewer.GetBoundsTop(), 0);
    EXPECT_EQ(viewer.GetBoundsRight(), 639);
    EXPECT_EQ(viewer.GetBoundsBottom(), 479);
    EXPECT_EQ(viewer.GetPalette()->EntryAt(7).green, 248);
}

// An 8-bit BMP's colour table in the file's order (blue, green, red, 0):
// index i holds the host's test colour of 255 - i.
Bytes ReversedTestColorTable() {
    Bytes table;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = test::TestColor(255 - i);
        table.insert(table.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c >> 16), 0});
    }
    return table;
}

// The picture's indexes are drawn through its own colour table, as a PCX's
// through its palette, whatever palette is current (this once drew them
// through the current palette, so that a BMP whose table differed showed
// wrong colours).
TEST_F(PictureViewerTest, ABmpIsDrawnThroughItsOwnColourTableKeepingItsRowOrderAndIsBoxedByItsSize) {
    const std::vector<std::vector<std::uint32_t>> pixels = {{1, 2, 3}, {4, 5, 6}};
    for (int height : {2, -2}) {
        BmpViewer& viewer = Open<BmpViewer>(test::BuildBmp({.width = 3,
                                                            .height = height,
                                                            .bitsPerPixel = 8,
                                                            .pixels = pixels,
                                                            .colorTable = ReversedTestColorTable()}),
                                            "x.bmp");
        ASSERT_NE(viewer.GetPalette(), test::TestColors().palette.get());
        PanX = 1;
        PanY = 0;
        host.Repaint();
        const WindowRecord* record = FindWindowRecord(host.hwnd);
        ASSERT_NE(record, nullptr);
        auto at = [&](int x, int y) { return record->canvas.Pixel(HostPreview.left + x, HostPreview.top + y); };
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(at(1 + x, y), test::TestColor(255 - static_cast<int>(pixels[y][x]))) << height;
        // The background index too is one of the picture's colours.
        EXPECT_EQ(at(0, 0), test::TestColor(255 - test::TestBackground)) << height;
        viewer.ComputeBounds(0);
        EXPECT_EQ(viewer.GetBoundsLeft(), 0);
        EXPECT_EQ(viewer.GetBoundsTop(), 0);
        EXPECT_EQ(viewer.GetBoundsRight(), 2);
        EXPECT_EQ(viewer.GetBoundsBottom(), 1);
        EXPECT_EQ(viewer.GetPalette()->EntryAt(1).red, (test::TestColor(254) >> 16) & 0xFF);
    }
}

TEST_F(PictureViewerTest, ATrueColourBmpIsShownInTheNearestColoursOfThePalette) {
    BmpViewer& viewer = Open<BmpViewer>(
        test::BuildBmp(
            {.width = 2, .height = 1, .bitsPerPixel = 24, .pixels = {{test::TestColor(3), test::TestColor(26)}}}),
        "x.bmp");
    EXPECT_EQ(viewer.GetPalette(), test::TestColors().palette.get());
    host.Repaint();
    EXPECT_EQ(Preview(0, 0, 3, 1), (Picture{"cz-"}));
    DibBitmap picture(2, 1, 8);
    DeviceContext dc;
    dc.SelectPalette(&test::TestColors().palette->Handle());
    dc.RealizePalette();
    viewer.DrawFrame(dc, picture, 0, 0, 0, 0);
    EXPECT_EQ(test::BitmapPicture(picture), (Picture{"cz"}));
}

TEST_F(PictureViewerTest, SavingInTheirOwnFormatWritesTheLoadedBytesInAnyCase) {
    test::TempDir dir;
    const Bytes pcx = test::BuildPcx({.rows = Letters({"ab"}), .palette = test::RampRgb()});
    const Bytes bmp =
        test::BuildBmp({.width = 1, .height = 1, .bitsPerPixel = 8, .pixels = {{1}}, .colorTable = Bytes(1024)});
    Viewer& p = Open<PcxViewer>(pcx, "a.pcx");
    EXPECT_TRUE(p.SavesNatively("Pcx"));
    EXPECT_TRUE(p.SaveNative(dir.path("a/b.pcx").c_str(), "Pcx"));
    EXPECT_EQ(test::ReadFileBytes(dir.path("a/b.pcx")), pcx);
    for (const char* other : {"gif", "bmp", "png", ""}) {
        EXPECT_FALSE(p.SavesNatively(other));
        EXPECT_FALSE(p.SaveNative(dir.path("o").c_str(), other));
    }
    Viewer& b = Open<BmpViewer>(bmp, "a.bmp");
    EXPECT_TRUE(b.SavesNatively("Bmp"));
    EXPECT_TRUE(b.SaveNative(dir.path("c.bmp").c_str(), "Bmp"));
    EXPECT_EQ(test::ReadFileBytes(dir.path("c.bmp")), bmp);
    for (const char* other : {"gif", "pcx", "png", ""}) {
        EXPECT_FALSE(b.SavesNatively(other));
        EXPECT_FALSE(b.SaveNative(dir.path("o").c_str(), other));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("o")));
    // A file that cannot be created is still handled: its fault names it,
    // and Save As shows it as "Cannot Create File".
    hw.Boxes().Clear();
    test::WriteFile(dir.path("file"), std::string_view("x"));
    EXPECT_TRUE(b.SavesNatively("bmp"));
    const Status saved = b.SaveNative(dir.path("file/c.bmp").c_str(), "bmp");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().file, dir.path("file/c.bmp"));
    EXPECT_EQ(DesktopMessageFor(saved.error()).text, "Cannot Create File");
    EXPECT_TRUE(hw.Boxes().Shown().empty());
}

TEST_F(PictureViewerTest, DamagedPicturesAreReportedOnceAndShowOnlyTheBackground) {
    Bytes pcx = test::BuildPcx({.rows = Letters({"ab"})});
    pcx[3] = 4;
    Bytes bmp =
        test::BuildBmp({.width = 2, .height = 1, .bitsPerPixel = 8, .pixels = {{1, 2}}, .colorTable = Bytes(1024)});
    bmp[22] = 0;  // height 0
    for (int kind = 0; kind < 2; ++kind) {
        hw.Boxes().Clear();
        Viewer& viewer = kind == 0 ? static_cast<Viewer&>(Open<PcxViewer>(pcx, "bad.pcx"))
                                   : static_cast<Viewer&>(Open<BmpViewer>(bmp, "bad.bmp"));
        ASSERT_EQ(hw.Boxes().Shown().size(), 1u) << kind;
        EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Error");
        EXPECT_NE(hw.Boxes().Shown()[0].text.find("bad."), std::string::npos);
        host.Repaint();
        EXPECT_EQ(Preview(0, 0, 3, 1), (Picture{"---"}));
        viewer.ComputeBounds(0);
        EXPECT_LT(viewer.GetBoundsRight(), viewer.GetBoundsLeft()) << kind;
        EXPECT_EQ(viewer.GetPalette(), test::TestColors().palette.get());
    }
}

}  // namespace
}  // namespace kq
