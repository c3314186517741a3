// Numbered PCX and BMP frames, read back by readers written here from the
// formats: header fields, every pixel with the palette, the file names.
#include "export/sequence_exporters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "export/export_frames.h"
#include "tests/export/export_test_support.h"
#include "tests/support/temp_dir.h"
#include "viewers/dc6_viewer.h"

namespace kq {
namespace {

using test::Dc6Bytes;

// Little-endian: the bytes 0x40 0x01 give 0x0140, or 320. The caller must make sure that at + 1
// lies inside the vector.
int U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24
    // does not fit in an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Both readers fill this one shape, so a PCX and a BMP of the same frame can be compared pixel by
// pixel.
struct Image {
    int left = 0, top = 0, width = 0, height = 0;  // PCX: the box; BMP: 0, 0 and the size
    int resolutionX = 0, resolutionY = 0;
    std::vector<std::uint8_t> pixels;      // top row first
    std::vector<std::uint32_t> palette;    // 0x00RRGGBB
    std::size_t dataBytes = 0;             // PCX: bytes between header and marker
};

// Version 5, 8 bits, one plane, run-length: a count byte 0xC1..0xFF repeats
// the next byte.
Image ReadPcx(const std::vector<std::uint8_t>& b) {
    Image image;
    // The smallest size is the 128-byte header plus 769 bytes at the end: one marker byte and 256
    // colours of three bytes.
    EXPECT_GE(b.size(), 128u + 769u);
    EXPECT_EQ(b[0], 0x0A);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[3], 8);
    EXPECT_EQ(b[65], 1);
    EXPECT_EQ(U16(b, 68), 1);
    image.left = U16(b, 4);
    image.top = U16(b, 6);
    // The header stores the last column and row, not the size, so a box from 10 to 39 is 30 wide.
    image.width = U16(b, 8) - image.left + 1;
    image.height = U16(b, 10) - image.top + 1;
    image.resolutionX = U16(b, 12);
    image.resolutionY = U16(b, 14);
    // Bytes per line equal the width, even an odd one, so rows carry no padding and the loop below
    // can decode them as one unbroken stream.
    EXPECT_EQ(U16(b, 66), image.width);
    const std::size_t marker = b.size() - 769;
    EXPECT_EQ(b[marker], 0x0C);
    image.dataBytes = marker - 128;
    for (std::size_t i = 128; i < marker && image.pixels.size() < static_cast<std::size_t>(image.width) * image.height;) {
        int count = 1;
        // The increment steps from the count to the value it repeats. A pixel of 0xC0 or more
        // would itself look like a count, so it needs a count in front even when single: 0xC1 0xC5
        // is one pixel of 0xC5.
        if ((b[i] & 0xC0) == 0xC0) count = b[i++] & 0x3F;
        for (int k = 0; k < count; ++k) image.pixels.push_back(b[i]);
        ++i;
    }
    for (int e = 0; e < 256; ++e)
        image.palette.push_back((std::uint32_t{b[marker + 1 + 3 * e]} << 16) | (b[marker + 2 + 3 * e] << 8) |
                                b[marker + 3 + 3 * e]);
    return image;
}

// Uncompressed 8-bit, bottom-up rows padded to 4 bytes.
Image ReadBmp(const std::vector<std::uint8_t>& b) {
    Image image;
    // 14 bytes of file header, 40 of info header and 256 colours of four bytes make 1078.
    EXPECT_GE(b.size(), 1078u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U16(b, 26), 1);
    EXPECT_EQ(U16(b, 28), 8);
    EXPECT_EQ(U32(b, 30), 0u);
    EXPECT_EQ(U32(b, 46), 256u);
    image.width = static_cast<int>(U32(b, 18));
    image.height = static_cast<int>(U32(b, 22));
    const std::size_t offset = U32(b, 10);
    // Rounds the row up to a multiple of four: width 3 gives 4, and width 5 gives 8.
    const std::size_t stride = (static_cast<std::size_t>(image.width) + 3) / 4 * 4;
    EXPECT_EQ(U32(b, 34), stride * image.height);
    // Entries are stored blue, green, red and a spare byte, starting at byte 54, so red is read
    // from the third byte.
    for (int e = 0; e < 256; ++e)
        image.palette.push_back((std::uint32_t{b[56 + 4 * e]} << 16) | (b[55 + 4 * e] << 8) | b[54 + 4 * e]);
    // The file's last row is the top of the picture; walking the rows backwards yields the top row
    // first, as ReadPcx does.
    for (int row = image.height - 1; row >= 0; --row)
        for (int x = 0; x < image.width; ++x) image.pixels.push_back(b[offset + row * stride + x]);
    return image;
}

class SequenceExportTest : public ::testing::Test {
protected:
    HeadlessWindows hw;
    test::ScopedViewState state;
    test::ScopedTestPalette palette;
    test::TempDir dir;
};

TEST_F(SequenceExportTest, PcxHoldsTheBoxOfTheFramePixelForPixelWithThePalette) {
    // Indexes 0xBF, 0xC0 and 0xFF show the run-length escape.
    std::vector<std::uint8_t> pixels(64 * 64);
    // Steps of 7 modulo 256 pass through every index in each 256 pixels, and neighbours always
    // differ, so no run is longer than one pixel.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 0xBD);
    DibBitmap picture(64, 64, 8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) picture.Bits()[y * picture.Stride() + x] = pixels[y * 64 + x];
    PcxExporter pcx;
    // The upper-case extension becomes the lower-case folder hero_pcx, and the last argument,
    // direction 3, becomes the folder 03.
    ASSERT_TRUE(pcx.Begin(dir.path("out/hero.PCX"), 64, 64, 256, 8, 0, 1, 3));
    for (int i = 0; i < 256; ++i) pcx.SetColor(i, i, 255 - i, i ^ 0x0F);
    pcx.AddFrame(10, 20, 30, 40, picture, 0, 1, 1);
    pcx.End();
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(dir.path("out/hero_pcx/03/000.pcx"));
    const Image image = ReadPcx(bytes);
    EXPECT_EQ(std::vector<int>({image.left, image.top, image.width, image.height, image.resolutionX,
                                image.resolutionY}),
              std::vector<int>({10, 20, 30, 40, 64, 64}));
    std::size_t escaped = 0;
    std::vector<std::uint8_t> expected;
    for (int y = 20; y < 60; ++y)
        for (int x = 10; x < 40; ++x) {
            expected.push_back(pixels[y * 64 + x]);
            escaped += pixels[y * 64 + x] >= 0xC0;
        }
    EXPECT_EQ(image.pixels, expected);
    // The 30 by 40 box has 1200 pixels. Without runs each costs one byte, plus a count byte for
    // each index from 0xC0 up; a change to the pixel pattern that makes runs would break this sum.
    EXPECT_EQ(image.dataBytes, 1200 + escaped);
    // Keeps the size check from passing on a box that has no escaped pixel at all.
    EXPECT_GT(escaped, 0u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(image.palette[static_cast<std::size_t>(i)],
                  (std::uint32_t(i) << 16) | (std::uint32_t(255 - i) << 8) | std::uint32_t(i ^ 0x0F));
}

TEST_F(SequenceExportTest, BmpHoldsTheWholePictureBottomUpWithPaddedRows) {
    DibBitmap picture(3, 2, 8);
    const std::uint8_t values[] = {1, 2, 3, 4, 5, 0xFE};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) picture.Bits()[y * picture.Stride() + x] = values[y * 3 + x];
    BmpExporter bmp;
    ASSERT_TRUE(bmp.Begin(dir.path("b.bmp"), 3, 2, 256, 8, 0, 2, 0));
    for (int i = 0; i < 256; ++i) bmp.SetColor(i, i, 0, 255 - i);
    bmp.AddFrame(1, 1, 1, 1, picture, 0, 1, 1);  // the box does not count
    bmp.End();
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(dir.path("b_bmp/00/000.bmp"));
    // Two rows of three pixels, each padded to four bytes, add 8 to the headers and colour table.
    ASSERT_EQ(bytes.size(), 1078u + 8u);
    const Image image = ReadBmp(bytes);
    EXPECT_EQ(std::vector<int>({image.width, image.height}), std::vector<int>({3, 2}));
    EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(std::begin(values), std::end(values)));
    // Entry 254 was set to red 254, green 0 and blue 1, so swapped channels would show.
    EXPECT_EQ(image.palette[0xFE], 0xFE0001u);
}

TEST_F(SequenceExportTest, OneNumberedFilePerFrameOfTheDirectionAndOldHigherNumbersStay) {
    const std::vector<std::uint8_t> bytes = Dc6Bytes(2, 3,
                                                     {{{"a"}, 1, 1}, {{"b"}, 1, 1}, {{"c"}, 1, 1},
                                                      {{"dd", "ee"}, 0, 2}, {{"f"}, 1, 1}, {{"ggg"}, -1, 0}});
    Dc6Viewer viewer(nullptr, "x.dc6", bytes.data(), static_cast<int>(bytes.size()));
    viewer.paletteChoice = &test::TestColors();
    viewer.SetDirection(1, 0);
    const ExportBounds b = SourceBounds(viewer, 1);
    ExportOptions o;
    o.width = b.Width();
    o.height = b.Height();
    // Direction 1 has frames 0 to 2, so number 003 is one past the last file this export writes.
    test::WriteFile(dir.path("s_bmp/01/003.bmp"), std::string_view("old"));
    PcxExporter pcx;
    BmpExporter bmp;
    ASSERT_EQ(ExportFrames(viewer, pcx, dir.path("s.pcx"), o, 1, 0), ExportOutcome::Written);
    ASSERT_EQ(ExportFrames(viewer, bmp, dir.path("s.bmp"), o, 1, 0), ExportOutcome::Written);
    for (int k = 0; k < 3; ++k) {
        const Image p = ReadPcx(test::ReadFileBytes(NumberedFile(dir.path("s_pcx/01"), k, ".pcx")));
        const Image m = ReadBmp(test::ReadFileBytes(NumberedFile(dir.path("s_bmp/01"), k, ".bmp")));
        // Frames are numbered through all directions: direction 1 starts after the three frames of
        // direction 0.
        const Dc6FrameHeader h = viewer.resource->GetFrameHeader(3 + k);
        // PCX: the frame's own box; BMP: the whole picture with the frame in it.
        EXPECT_EQ(std::vector<int>({p.left + b.left, p.top + b.top, p.width, p.height}),
                  std::vector<int>({h.left, h.top - h.height, h.width, h.height}));
        EXPECT_EQ(std::vector<int>({m.width, m.height}), std::vector<int>({b.Width(), b.Height()}));
        // The PCX box gives the frame's place inside the whole picture, so each of its pixels must
        // be found in the BMP at that offset.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                EXPECT_EQ(p.pixels[y * p.width + x], m.pixels[(p.top + y) * m.width + p.left + x]);
        EXPECT_EQ(p.palette[9], test::TestColor(9));
        EXPECT_EQ(m.palette[9], test::TestColor(9));
    }
    EXPECT_EQ(test::ReadFileText(dir.path("s_bmp/01/003.bmp")), "old");
    // Only the direction asked for gets a folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path("s_pcx/00")));
}

TEST_F(SequenceExportTest, AFrameThatCannotBeWrittenIsReportedOnceAndLeavesNoFile) {
    PcxExporter pcx;
    ASSERT_TRUE(pcx.Begin(dir.path("t.pcx"), 1, 1, 256, 8, 0, 2, 0));
    // A folder in the place of the first file.
    std::filesystem::create_directories(dir.path("t_pcx/00/000.pcx"));
    // The second name is taken by a folder too, so a writer that tried again after the first
    // failure could not succeed there either, and a repeated report would show as a second box.
    test::WriteFile(dir.path("t_pcx/00/001.pcx/x"), std::string_view("x"));
    DibBitmap picture(1, 1, 8);
    // Cleared after Begin, so the count below covers only the frames and End.
    hw.Boxes().Clear();
    pcx.AddFrame(0, 0, 1, 1, picture, 0, 1, 1);
    pcx.AddFrame(0, 0, 1, 1, picture, 0, 1, 1);
    pcx.End();
    EXPECT_TRUE(pcx.Failed());
    EXPECT_EQ(hw.Boxes().Shown().size(), 1u);
    // The test's own x is the one regular file allowed; a partly written picture left under
    // another name would fail here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path("t_pcx")))
        EXPECT_FALSE(entry.is_regular_file() && entry.path().filename() != "x") << entry.path();
}

}  // namespace
}  // namespace kq
