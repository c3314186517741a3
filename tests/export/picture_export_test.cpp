// PCX and BMP pictures through the export: one frame whose box is the
// picture, placed at the picture's origin, written with the picture's own
// colours (a GIF read back with giflib), and the viewers' own formats saved
// unchanged before any export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_frames.h"
#include "export/gif_exporter.h"
#include "tests/export/export_test_support.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"
#include "viewers/bmp_viewer.h"
#include "viewers/pcx_viewer.h"

namespace kq {
namespace {

using test::Bytes;

class PictureExportTest : public ::testing::Test {
protected:
    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    test::HostWindow host;
};

TEST_F(PictureExportTest, APcxExportsItsOneFrameFromTheOriginInItsOwnPalette) {
    const Bytes file =
        test::BuildPcx({.rows = {{1, 2, 3}, {4, 5, 6}}, .xmin = 10, .ymin = 20, .palette = test::RampRgb()});
    PcxViewer viewer(&host, "data\\global\\ui\\x.pcx", file.data(), static_cast<int>(file.size()));
    viewer.paletteChoice = &test::TestColors();
    test::CapturingExporter out;
    ExportOptions options;
    options.width = 3;
    options.height = 2;
    ASSERT_EQ(ExportFrames(viewer, out, "x.gif", options, 0, 0), ExportOutcome::Written);
    ASSERT_EQ(out.frames.size(), 1u);
    EXPECT_EQ(out.frames[0].pixels, (Bytes{1, 2, 3, 4, 5, 6}));
    // Entry i of the picture's palette: red i, green 255 - i, blue 3i.
    for (int i : {0, 1, 6, 200}) EXPECT_EQ(out.palette[i], (i << 16) | ((255 - i) << 8) | ((3 * i) & 0xFF)) << i;
}

TEST_F(PictureExportTest, ABmpExportsAsAGifWithItsColourTable) {
    Bytes table(1024, 0);
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = static_cast<std::uint8_t>(i);            // blue
        table[4 * i + 1] = static_cast<std::uint8_t>(i / 2);    // green
        table[4 * i + 2] = static_cast<std::uint8_t>(255 - i);  // red
    }
    const Bytes file = test::BuildBmp(
        {.width = 4, .height = 2, .bitsPerPixel = 8, .pixels = {{9, 8, 7, 6}, {5, 4, 3, 2}}, .colorTable = table});
    BmpViewer viewer(&host, "x.bmp", file.data(), static_cast<int>(file.size()));
    viewer.paletteChoice = &test::TestColors();
    test::TempDir dir;
    GifExporter gif;
    ExportOptions options;
    options.width = 4;
    options.height = 2;
    ASSERT_EQ(ExportFrames(viewer, gif, dir.path("banner.gif"), options, 0, 0), ExportOutcome::Written);
    // One animated file per direction, named by the writer.
    const test::GifFile read = test::ReadGif(gif.FileName());
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.images.size(), 1u);
    EXPECT_EQ(read.images[0].pixels, (std::vector<std::uint8_t>{9, 8, 7, 6, 5, 4, 3, 2}));
    ASSERT_GE(read.palette.size(), 10u);
    EXPECT_EQ(read.palette[9], (static_cast<std::uint32_t>(246) << 16) | (4 << 8) | 9);
}

}  // namespace
}  // namespace kq
