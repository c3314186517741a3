// Indexed PNG frames and sprite sheets, read back with libpng: colour type,
// indexes, palette and tRNS; the sheet's JSON boxes and anchor against the
// frames' offsets.
#include "export/png_exporters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "export/export_frames.h"
#include "tests/export/export_test_support.h"
#include "tests/support/png_reading.h"
#include "tests/support/temp_dir.h"
#include "viewers/dc6_viewer.h"

namespace kq {
namespace {

using test::Dc6Bytes;
using test::PngRead;
using test::ReadPng;

// The integers that follow `key` in the JSON text, in order.
std::vector<int> Numbers(const std::string& json, const std::string& key) {
    // Matches come back in text order whatever their nesting, so callers pick a value by its
    // position. The quotes in the pattern keep a key from matching the tail of a longer name; no
    // match gives an empty vector.
    std::vector<int> values;
    const std::regex pattern("\"" + key + "\": (-?[0-9]+)");
    for (std::sregex_iterator it(json.begin(), json.end(), pattern), end; it != end; ++it)
        values.push_back(std::stoi((*it)[1]));
    return values;
}

// Members are destroyed in reverse order, so the headless windows, declared first, outlive the
// rest.
class PngExportTest : public ::testing::Test {
protected:
    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    test::TempDir dir;
};

TEST_F(PngExportTest, FramesAreIndexedWithThePaletteAndIndexZeroTransparent) {
    // Letters stand for palette indexes, a for 1 up to z for 26, so the first frame must read back
    // as 1, 2, 3, 4.
    const std::vector<std::uint8_t> bytes = Dc6Bytes(1, 2, {{{"ab", "cd"}, -1, 1}, {{"zzz"}, 0, 3}});
    Dc6Viewer viewer(nullptr, "x.dc6", bytes.data(), static_cast<int>(bytes.size()));
    viewer.paletteChoice = &test::TestColors();
    const ExportBounds b = SourceBounds(viewer, 0);
    ExportOptions o;
    o.width = b.Width();
    o.height = b.Height();
    PngExporter png;
    ASSERT_EQ(ExportFrames(viewer, png, dir.path("p.png"), o, 0, 0), ExportOutcome::Written);
    const PngRead first = ReadPng(dir.path("p_png/00/000.png"));
    const PngRead second = ReadPng(dir.path("p_png/00/001.png"));
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(first.bitDepth, 8);
    // Each file holds just its frame, not the direction's box: the second frame alone is three
    // pixels wide, yet this picture is 2 by 2.
    EXPECT_EQ(std::vector<int>({first.width, first.height}), std::vector<int>({2, 2}));
    EXPECT_EQ(first.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(second.pixels, (std::vector<std::uint8_t>{26, 26, 26}));
    ASSERT_EQ(first.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(first.palette[static_cast<std::size_t>(i)], test::TestColor(i));
    // A tRNS chunk may be shorter than the palette, and indexes past its end are opaque, so the
    // single 0 makes index 0 alone transparent.
    EXPECT_EQ(first.alpha, std::vector<int>{0});

    o.transparent = 0;
    PngExporter opaque;
    ExportFrames(viewer, opaque, dir.path("q.png"), o, 0, 0);
    EXPECT_TRUE(ReadPng(dir.path("q_png/00/000.png")).alpha.empty());
}

TEST_F(PngExportTest, ASheetHoldsEveryFrameInCellsOfTheBoxAndItsJsonGivesBoxesAndAnchor) {
    // The frames hold indexes 1 to 4, 5 to 7 and 8 to 10 without overlap, so one pixel tells which
    // frame landed in a cell.
    const std::vector<std::uint8_t> bytes =
        Dc6Bytes(1, 3, {{{"ab", "cd"}, -1, 1}, {{"efg"}, 0, 3}, {{"h", "i", "j"}, 2, 0}});
    Dc6Viewer viewer(nullptr, "x.dc6", bytes.data(), static_cast<int>(bytes.size()));
    viewer.paletteChoice = &test::TestColors();
    const ExportBounds b = SourceBounds(viewer, 0);
    ExportOptions o;
    o.width = b.Width();
    o.height = b.Height();
    SheetExporter sheet;
    ASSERT_EQ(ExportFrames(viewer, sheet, dir.path("s.png"), o, 0, 200), ExportOutcome::Written);
    const PngRead image = ReadPng(dir.path("s_sheet/00.png"));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(std::vector<int>({image.width, image.height}), std::vector<int>({3 * b.Width(), b.Height()}));
    const std::string json = test::ReadFileText(dir.path("s_sheet/00.json"));
    EXPECT_NE(json.find("\"image\": \"00.png\""), std::string::npos);
    EXPECT_EQ(Numbers(json, "width").front(), b.Width());
    EXPECT_EQ(Numbers(json, "height").front(), b.Height());
    // The anchor is the frames' origin measured from the cell's corner, hence the minus signs: a
    // box starting at left -1 has its anchor at x 1.
    const std::vector<int> anchor{Numbers(json, "x")[0], Numbers(json, "y")[0]};
    EXPECT_EQ(anchor, std::vector<int>({-b.left, -b.top}));
    const std::vector<int> xs = Numbers(json, "x"), ys = Numbers(json, "y"), columns = Numbers(json, "column");
    // ASSERT stops the test here unless the sheet lists exactly three frames, which the fixed
    // positions in the loop count on.
    ASSERT_EQ(columns, (std::vector<int>{0, 1, 2}));
    for (int f = 0; f < 3; ++f) {
        const Dc6FrameHeader h = viewer.resource->GetFrameHeader(f);
        // x, y per frame: the cell's corner, then the box's corner in the cell.
        const int cellX = xs[1 + 2 * f], cellY = ys[1 + 2 * f];
        const int boxX = xs[2 + 2 * f], boxY = ys[2 + 2 * f];
        EXPECT_EQ(std::vector<int>({cellX, cellY}), std::vector<int>({f * b.Width(), 0}));
        // The header's top marks the frame's lower edge, so the upper edge is top minus height:
        // top 1 with height 2 starts at -1.
        EXPECT_EQ(std::vector<int>({boxX - anchor[0], boxY - anchor[1]}), std::vector<int>({h.left, h.top - h.height}));
        EXPECT_EQ(std::vector<int>({Numbers(json, "width")[1 + f], Numbers(json, "height")[1 + f]}),
                  std::vector<int>({h.width, h.height}));
        // The frame's top-left pixel sits there in the sheet.
        EXPECT_EQ(image.pixels[static_cast<std::size_t>(cellY + boxY) * image.width + cellX + boxX],
                  f == 0 ? 1 : f == 1 ? 5 : 8);
    }
    // Outside the frames: the transparent index, whatever the background.
    EXPECT_EQ(image.pixels[0], TransparentIndex);
}

}  // namespace
}  // namespace kq
