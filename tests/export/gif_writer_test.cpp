// The GIF writer, read back with giflib: screen, colour table, the loop
// extension, every image's box, pixels, delay, disposal and transparency;
// the LZW coding of a hand-worked example and of a table that fills up.
#include "export/gif_exporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/export_frames.h"
#include "export/gif_encoder.h"
#include "tests/export/export_test_support.h"
#include "tests/support/temp_dir.h"
#include "viewers/dc6_viewer.h"

namespace kq {
namespace {

using test::Dc6Bytes;
using test::ReadGif;
using test::Solid;

// Returns the whole file for one image that covers its screen, with a 256-colour table. Close
// comes before Bytes so that the end of the file is included. A transparent of 1 makes index 0
// transparent, and 0 turns transparency off.
std::vector<std::uint8_t> Encode(int width, int height, const std::vector<std::uint8_t>& pixels, int transparent = 1,
                                 int delay = 4) {
    GifEncoder gif(width, height, 256, 8, 0);
    for (int i = 0; i < 256; ++i) gif.SetColor(i, i, 255 - i, i / 2);
    const GifPixels p{pixels.data(), width, height, width};
    gif.WriteImage(0, 0, width, height, p, transparent, delay);
    gif.Close();
    return gif.Bytes();
}

TEST(GifEncoderTest, OnePixelOfIndexFiveIsClearFiveEndInFourBytes) {
    const std::vector<std::uint8_t> bytes = Encode(1, 1, {5});
    // 6 signature, 7 screen, 768 colours, 19 loop, 8 control, 10 descriptor.
    const std::size_t image = 6 + 7 + 768 + 19 + 8 + 10;
    // After the descriptor come the code size, the sub-block length, four data bytes, the empty
    // sub-block and the trailer: 818 + 8 = 826 bytes.
    ASSERT_EQ(bytes.size(), image + 1 + 1 + 4 + 1 + 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
    // The screen's packed byte, 1 111 0 111 in bits: a global table is present, 8 bits per
    // primary, unsorted, and 2 to the power 7 + 1 = 256 entries.
    EXPECT_EQ(bytes[10], 0xF7);
    EXPECT_EQ(bytes[image], 8);      // code size
    EXPECT_EQ(bytes[image + 1], 4);  // one sub-block of four bytes
    // 256, 5, 257 in 9 bits each, lowest bit first.
    const std::uint32_t packed = 256u | (5u << 9) | (257u << 18);
    // The three codes fill 27 bits and make 0x04040B00, so the bytes are 00, 0B, 04, 04, with the
    // top five bits left zero.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[image + 2 + i], (packed >> (8 * i)) & 0xFF) << i;
    // A sub-block of length zero ends the image data; the last byte of the file is the GIF
    // trailer.
    EXPECT_EQ(bytes[image + 6], 0);
    EXPECT_EQ(bytes.back(), 0x3B);
}

// The argument is a number of colours, not the highest index: 256 colours need 8 bits, and 3 round
// up to 2. A single colour still takes one bit.
TEST(GifEncoderTest, BitsNeeded) {
    EXPECT_EQ(GifBitsNeeded(0), 0);
    EXPECT_EQ(GifBitsNeeded(1), 1);
    EXPECT_EQ(GifBitsNeeded(2), 1);
    EXPECT_EQ(GifBitsNeeded(3), 2);
    EXPECT_EQ(GifBitsNeeded(256), 8);
}

// GIF codes stop at 12 bits, 4096 in all. The 102,400 noise pixels need far more strings than
// that, so the coder has to carry on correctly after its table is full, and giflib has to get
// every pixel back.
TEST(GifEncoderTest, LongRunsAndNoiseFillTheTableAndStillDecode) {
    test::TempDir dir;
    // A run long enough to fill the string table, then noise that needs new
    // strings at every step, in one image.
    const int width = 512, height = 300;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // A fixed seed and wrapping unsigned arithmetic give the same noise on every run. The top
        // byte is taken because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        pixels[i] = i < pixels.size() / 3 ? 7 : static_cast<std::uint8_t>(seed >> 24);
    }
    const std::vector<std::uint8_t> bytes = Encode(width, height, pixels, 0, 0);
    test::WriteFile(dir.path("big.gif"), bytes);
    const test::GifFile gif = ReadGif(dir.path("big.gif"));
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.images.size(), 1u);
    EXPECT_EQ(gif.images[0].pixels, pixels);
    EXPECT_EQ(gif.images[0].transparentIndex, -1);
    // ReadGif leaves delay at -1 without a control block, so 0 also shows that the block is
    // written when there is neither delay nor transparency.
    EXPECT_EQ(gif.images[0].delay, 0);
}

TEST(GifEncoderTest, NegativeSizesMeanTheScreenAndOutsidePixelsReadZero) {
    test::TempDir dir;
    GifEncoder gif(4, 3, 256, 8, 0);
    const std::vector<std::uint8_t> pixels{1, 2, 3, 4};  // a 2 x 2 picture
    const GifPixels p{pixels.data(), 2, 2, 2};
    // With negative sizes the position (9, 9) is dropped as well: the image becomes the whole 4 x
    // 3 screen at (0, 0).
    gif.WriteImage(9, 9, -1, -1, p, 1, 3);
    // The box also picks the part of the picture to read. From (1, 1) only the pixel 4 lies inside
    // the 2 x 2 picture, and the other five read as 0.
    gif.WriteImage(1, 1, 3, 2, p, 0, 2);
    gif.Close();
    test::WriteFile(dir.path("n.gif"), gif.Bytes());
    const test::GifFile read = ReadGif(dir.path("n.gif"));
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.images.size(), 2u);
    EXPECT_EQ(std::vector<int>({read.images[0].left, read.images[0].top, read.images[0].width, read.images[0].height}),
              std::vector<int>({0, 0, 4, 3}));
    EXPECT_EQ(read.images[0].pixels, (std::vector<std::uint8_t>{1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(read.images[1].pixels, (std::vector<std::uint8_t>{4, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(read.images[0].userInput);  // delay 3: its lowest bit
    EXPECT_FALSE(read.images[1].userInput);
}

// --- the exporter, driven by the export of a DC6 --------------------------------

class GifExportTest : public ::testing::Test {
protected:
    // Keeps the message boxes that are shown, so a test can read them back.
    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    test::TempDir dir;
};

TEST_F(GifExportTest, EveryFrameOfTheDirectionInOneFileWithItsBoxDelayAndTransparency) {
    // Letters stand for indexes, a being 1, so the first frame holds 1, 2, 3, 4. The two numbers
    // after the rows are the frame's left and its bottom offset. The frames differ in size and
    // place, so a mixed-up box would show.
    const std::vector<std::uint8_t> bytes =
        Dc6Bytes(1, 3, {{{"ab", "cd"}, -1, 1}, {{"efg"}, 0, 3}, {{"h", "i", "j"}, 2, 0}});
    Dc6Viewer viewer(nullptr, "x.dc6", bytes.data(), static_cast<int>(bytes.size()));
    viewer.paletteChoice = &test::TestColors();
    const ExportBounds b = SourceBounds(viewer, 0);
    ExportOptions o;
    o.width = b.Width();
    o.height = b.Height();
    o.delay = 12;
    GifExporter gif;
    ASSERT_EQ(ExportFrames(viewer, gif, dir.path("out/hero.GIF"), o, 0, 0), ExportOutcome::Written);
    // The extension, put in lower case, becomes part of a folder name, and the file inside it is
    // numbered.
    EXPECT_EQ(gif.FileName(), dir.path("out/hero_gif/00.gif"));
    const test::GifFile read = ReadGif(dir.path("out/hero_gif/00.gif"));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(std::vector<int>({read.width, read.height, read.colors}), std::vector<int>({b.Width(), b.Height(), 256}));
    EXPECT_TRUE(read.loops);
    EXPECT_EQ(read.loopCount, 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(read.palette[static_cast<std::size_t>(i)], test::TestColor(i)) << i;
    ASSERT_EQ(read.images.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        const test::GifImage& image = read.images[static_cast<std::size_t>(f)];
        EXPECT_EQ(image.delay, 12);
        // The frames cover different boxes, so each must be cleared before the next or its pixels
        // would stay visible around it.
        EXPECT_EQ(image.disposal, DISPOSE_BACKGROUND);
        EXPECT_EQ(image.transparentIndex, 0);
        // Each image is the frame's box; its pixels are the frame's.
        const Dc6FrameHeader h = viewer.resource->GetFrameHeader(f);
        // A GIF position cannot be negative, so the screen starts at the bounds' corner, which is
        // added back here. The header's top is the edge below the frame: with offset 0 and three
        // rows, the last frame starts at -3.
        EXPECT_EQ(std::vector<int>({image.left + b.left, image.top + b.top, image.width, image.height}),
                  std::vector<int>({h.left, h.top - h.height, h.width, h.height}));
    }
    EXPECT_EQ(read.images[0].pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(read.images[1].pixels, (std::vector<std::uint8_t>{5, 6, 7}));
    EXPECT_EQ(read.images[2].pixels, (std::vector<std::uint8_t>{8, 9, 10}));
}

// With full-size frames each image is the whole 2 x 3 screen, and the area around the frame is
// filled with index 0.
TEST_F(GifExportTest, FullSizeFramesShareOneBoxAndTransparencyCanBeOff) {
    const std::vector<std::uint8_t> bytes = Dc6Bytes(1, 2, {{{"ab"}, 0, 1}, {{"c", "d"}, 1, 3}});
    Dc6Viewer viewer(nullptr, "x.dc6", bytes.data(), static_cast<int>(bytes.size()));
    viewer.paletteChoice = &test::TestColors();
    ExportOptions o;
    o.width = 2;
    o.height = 3;
    o.fullSizeFrames = 1;
    o.transparent = 0;
    o.delay = 0;
    GifExporter gif;
    ExportFrames(viewer, gif, dir.path("a.gif"), o, 0, 0);
    const test::GifFile read = ReadGif(dir.path("a_gif/00.gif"));
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.images.size(), 2u);
    for (const test::GifImage& image : read.images) {
        EXPECT_EQ(std::vector<int>({image.left, image.top, image.width, image.height}),
                  std::vector<int>({0, 0, 2, 3}));
        EXPECT_EQ(image.transparentIndex, -1);
        EXPECT_EQ(image.delay, 0);
    }
    EXPECT_EQ(read.images[0].pixels, (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 0}));
    // Two rows high with bottom offset 3, this frame starts at row 3 - 2 = 1, in column 1; the
    // first frame's single row with offset 1 lands in row 0.
    EXPECT_EQ(read.images[1].pixels, (std::vector<std::uint8_t>{0, 0, 0, 3, 0, 4}));
}

TEST_F(GifExportTest, AFolderThatCannotBeMadeRefusesBeginAndLeavesNothing) {
    // A plain file sits where the export needs a folder, so making the folder fails.
    test::WriteFile(dir.path("blocker"), std::string_view("x"));
    GifExporter gif;
    // Emptied first, so that the one box counted below comes from Begin.
    hw.Boxes().Clear();
    EXPECT_FALSE(gif.Begin(dir.path("blocker/x.gif"), 1, 1, 256, 8, 0, 1, 0));
    ASSERT_EQ(hw.Boxes().Shown().size(), 1u);
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Error");
    EXPECT_EQ(hw.Boxes().Shown()[0].icon, MessageIcon::Information);
}

}  // namespace
}  // namespace kq
