// BMP pictures: the colour table as the palette, row order, every pixel
// depth against files written in the test, and each header problem reported
// once with what can still be shown.
#include "sprites/bmp_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/picture_files.h"

namespace kq {
namespace {

using test::BmpSpec;
using test::BuildBmp;
using test::Bytes;
using Grid = std::vector<std::vector<std::uint32_t>>;

// n entries: blue i, green 2i, red 255 - i.
Bytes Table(int n) {
    // Entries are stored blue, green, red, zero, the order of a BMP colour table. Entry 15 is 15,
    // 30, 240; green wraps past 127, so entry 200 has 400 - 256 = 144.
    Bytes t;
    for (int i = 0; i < n; ++i) {
        t.push_back(static_cast<std::uint8_t>(i));
        t.push_back(static_cast<std::uint8_t>(2 * i));
        t.push_back(static_cast<std::uint8_t>(255 - i));
        t.push_back(0);
    }
    return t;
}

// Neighbours differ along both axes, so swapped rows or columns show up. With modulo 2 it is a
// checkerboard, with modulo 1 all zeros. The scale 0x10305 spreads a value over the three colour
// bytes unequally, 1 becoming red 1, green 3, blue 5, so exchanged channels show too.
Grid Pattern(int width, int height, std::uint32_t modulo, std::uint32_t scale = 1) {
    Grid g(static_cast<std::size_t>(height), std::vector<std::uint32_t>(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g[y][x] = ((x * 7 + y * 13 + 1) % modulo) * scale;
    return g;
}

// The picture's pixels, top row first: indexes, or 0x00RRGGBB.
Grid Read(const DibBitmap& picture) {
    Grid g(static_cast<std::size_t>(picture.Height()),
           std::vector<std::uint32_t>(static_cast<std::size_t>(picture.Width())));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // Rows are found through the stride, which may be wider than the pixels because of
            // padding.
            const std::uint8_t* p = picture.Bits() + y * picture.Stride();
            g[y][x] = picture.BitsPerPixel() == 8 ? p[x] : LoadLe32(p + 4 * x);
        }
    return g;
}

TEST(BmpImageTest, EveryDepthReadsBackPixelForPixelInBothRowOrders) {
    struct Case {
        int bits;
        std::uint32_t modulo;
        std::uint32_t scale;
    };
    for (const Case c :
         {Case{1, 2, 1}, Case{4, 16, 1}, Case{8, 256, 1}, Case{24, 0xFFFFFF, 0x10305}, Case{32, 0xFFFFFF, 0x10305}})
        for (int height : {5, -5}) {
            // Widths whose rows need padding.
            const Grid pixels = Pattern(13, 5, c.modulo, c.scale);
            // Pixels are compared as 0x00RRGGBB, so the top byte is kept clear in what is written
            // and in what is expected.
            Grid masked = pixels;
            for (auto& row : masked)
                for (auto& v : row) v &= 0xFFFFFF;
            // A negative height marks a file whose rows are stored top first. The same grid is
            // expected for 5 and -5, so the reader must undo the file's order.
            BmpSpec layout{.width = 13, .height = height, .bitsPerPixel = c.bits, .pixels = masked};
            // One entry for every index the depth can hold: 2, 16 or 256. Deeper pixels carry
            // their own colour and get no table.
            if (c.bits <= 8) layout.colorTable = Table(1 << c.bits);
            ScopedRecordingMessageBoxes boxes;
            const BmpImage image(BuildBmp(layout));
            EXPECT_TRUE(boxes->Shown().empty()) << c.bits;
            ASSERT_NE(image.Picture(), nullptr) << c.bits;
            // Shallow depths are widened to one byte a pixel and 24-bit pixels to four, so Read
            // needs to know just two layouts.
            EXPECT_EQ(image.Picture()->BitsPerPixel(), c.bits <= 8 ? 8 : 32);
            EXPECT_EQ(Read(*image.Picture()), masked) << c.bits << " bits, height " << height;
            EXPECT_EQ(image.GetImagePalette() != nullptr, c.bits <= 8);
        }
}

TEST(BmpImageTest, TheColourTableIsThePaletteWithColoursUsedOrAllOfTheDepth) {
    ScopedRecordingMessageBoxes boxes;
    const BmpImage sixteen(BuildBmp({.width = 4,
                                     .height = 2,
                                     .bitsPerPixel = 8,
                                     .pixels = Pattern(4, 2, 16),
                                     .colorTable = Table(16),
                                     .colorsUsed = 16}));
    ASSERT_NE(sixteen.GetImagePalette(), nullptr);
    EXPECT_EQ(sixteen.ColorCount(), 16);
    // By Table's rule, red is 255 - 15 = 240 and green 2 * 15 = 30.
    EXPECT_EQ(sixteen.GetImagePalette()->EntryAt(15).red, 240);
    EXPECT_EQ(sixteen.GetImagePalette()->EntryAt(15).green, 30);
    EXPECT_EQ(sixteen.GetImagePalette()->EntryAt(15).blue, 15);
    EXPECT_EQ(sixteen.GetImagePalette()->EntryAt(16).red, 0);  // beyond the table: black

    // A larger information header moves the table, and the table counts 256.
    const BmpImage v5(BuildBmp({.width = 4,
                                .height = 2,
                                .bitsPerPixel = 8,
                                .pixels = Pattern(4, 2, 256),
                                .colorTable = Table(256),
                                .infoSize = 124}));
    ASSERT_NE(v5.GetImagePalette(), nullptr);
    EXPECT_EQ(v5.ColorCount(), 256);
    // With a 124-byte information header the table starts at 14 + 124 = 138 instead of 54. Red 255
    // - 200 = 55 comes out only if the reader uses the header's own size.
    EXPECT_EQ(v5.GetImagePalette()->EntryAt(200).red, 55);
    EXPECT_TRUE(boxes->Shown().empty());
}

// One way to spoil a good file, with the fault it must cause. Two rows, "signature" and "rows",
// are recognised by name in the loop and edited there, so renaming them changes what is tested.
struct Damage {
    const char* name;
    std::size_t at;  // a 32-bit field to set, or a size to cut to
    std::uint32_t value;
    bool cut;
    FaultKind fault;
    // A fragment of the detail text, enough to tell this fault from others of the same kind.
    const char* reason;
};

TEST(BmpImageTest, EveryHeaderProblemIsReportedOnceWithItsReason) {
    // Rows of 6 one-byte pixels are padded to 8, so the file is 54 + 1024 + 4 * 8 = 1110 bytes
    // long.
    const Bytes good =
        BuildBmp({.width = 6, .height = 4, .bitsPerPixel = 8, .pixels = Pattern(6, 4, 256), .colorTable = Table(256)});
    // Offsets count from the start of the file, the information header beginning at 14. The depth
    // is a 16-bit field followed by the compression method, so the "depth" value 16 | (1 << 16)
    // sets depth 16 and method 1 in one store, and the depth is the fault expected. "table" cuts
    // after 100 bytes of colours, that is 25 of 256 entries.
    const std::vector<Damage> cases = {
        {"short", 40, 0, true, FaultKind::NotThisKind, "it holds 40 bytes, fewer than the 54"},
        {"signature", 0, 0x4D42 + 1, false, FaultKind::NotThisKind, "does not start with \"BM\""},
        {"core header", 14, 12, false, FaultKind::Unsupported, "its information header is 12 bytes"},
        {"huge header", 14, 0x10000, false, FaultKind::Damaged, "header of 65536 bytes runs past the end"},
        {"width", 18, 0, false, FaultKind::Damaged, "its size 0 x 4 is not a picture"},
        {"height", 22, 0, false, FaultKind::Damaged, "its size 6 x 0 is not a picture"},
        {"depth", 28, 16 | (1u << 16), false, FaultKind::Unsupported, "its pixels are 16 bits deep"},
        {"compressed", 30, 3, false, FaultKind::Unsupported, "compressed by method 3"},
        {"rle depth", 30, 2, false, FaultKind::Unsupported, "8-bit pixels are compressed by method 2"},
        {"giant", 18, 0x7FFFFFFF, false, FaultKind::Damaged, "pixels are more than its"},
        {"colours", 46, 300, false, FaultKind::Damaged, "claims 300 colours"},
        {"table", 54 + 100, 0, true, FaultKind::Damaged, "table of 256 entries at offset 54 runs past"},
        {"pixel offset", 10, 0x100000, false, FaultKind::Damaged, "offset 1048576 lies beyond the end"},
        {"rows", 0, 0, true, FaultKind::Damaged, "ends after 2 of its 4 rows"},
    };
    for (const Damage& c : cases) {
        Bytes bytes = good;
        // Dropping 17 of the 32 pixel bytes leaves 15: one full row of 8 and 7 bytes of the next.
        // Those 7 still hold its 6 pixels and lack just padding, so 2 rows count as present. The
        // signature edit touches one letter, because a 32-bit store at 0 would also overwrite part
        // of the file size.
        if (std::string(c.name) == "rows")
            bytes.resize(bytes.size() - 2 * 8 - 1);
        else if (c.cut)
            bytes.resize(c.at);
        else if (std::string(c.name) == "signature")
            bytes[1] = 'N';
        else
            StoreLe32(&bytes[c.at], c.value);
        ScopedRecordingMessageBoxes boxes;
        const BmpImage image(bytes, "data\\x.bmp");
        // Asserted, since the checks below dereference the problem.
        ASSERT_TRUE(image.Problem()) << c.name;
        EXPECT_EQ(image.Problem()->kind, c.fault) << c.name;
        EXPECT_NE(image.Problem()->detail.find(c.reason), std::string::npos) << c.name << ": " << image.Problem()->detail;
        // The reader shows nothing; the fault names the file and the format,
        // and the desktop's box for it says both with the reason.
        EXPECT_TRUE(boxes->Shown().empty()) << c.name;
        EXPECT_EQ(image.Problem()->file, "data\\x.bmp");
        EXPECT_EQ(image.Problem()->format, "BMP");
        // Turning a fault into a message box is a separate step from reading, so the box can be
        // examined here without being shown.
        const FaultBox box = DesktopMessageFor(*image.Problem());
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_NE(box.text.find("data\\x.bmp"), std::string::npos) << c.name;
        EXPECT_NE(box.text.find(c.reason), std::string::npos) << c.name;
    }
}

TEST(BmpImageTest, RowsTheFileDoesNotHoldStayBlackAndTheOthersAreShown) {
    const Grid pixels = Pattern(6, 4, 256);
    Bytes bytes = BuildBmp({.width = 6, .height = 4, .bitsPerPixel = 8, .pixels = pixels, .colorTable = Table(256)});
    // Bottom-up: the file's first two rows are the picture's last two.
    bytes.resize(bytes.size() - 2 * 8 - 1);
    ScopedRecordingMessageBoxes boxes;
    const BmpImage image(bytes);
    ASSERT_NE(image.Picture(), nullptr);
    const Grid read = Read(*image.Picture());
    // Missing rows hold index 0. They are the top two of the picture because a bottom-up file
    // loses its upper rows when its end is cut.
    EXPECT_EQ(read[0], std::vector<std::uint32_t>(6, 0));
    EXPECT_EQ(read[1], std::vector<std::uint32_t>(6, 0));
    EXPECT_EQ(read[2], pixels[2]);
    EXPECT_EQ(read[3], pixels[3]);
}

// An 8-bit bottom-up run-length bitmap of 5 x 3 whose codes follow the header.
Bytes RunLengthBmp(const Bytes& codes) {
    Bytes bytes =
        BuildBmp({.width = 5, .height = 3, .bitsPerPixel = 8, .pixels = Pattern(5, 3, 1), .colorTable = Table(256)});
    // Keeps the headers and the 256 colours of 4 bytes each and drops the plain pixels, so the
    // codes start at 1078, where the pixel offset still points.
    bytes.resize(54 + 1024);
    // The field at 30 is the compression method, and 1 means 8-bit run-length codes.
    StoreLe32(&bytes[30], 1);
    bytes.insert(bytes.end(), codes.begin(), codes.end());
    return bytes;
}

TEST(BmpImageTest, RunLengthCodesDrawRunsLiteralsJumpsAndRowEnds) {
    ScopedRecordingMessageBoxes boxes;
    // Bottom row: 2 x 7, then the literal 1 2 3 (padded to 16 bits); end of
    // row; a jump of 3 right; a run of 2 x 9; end of row; top row: a run of 6
    // x 4 whose last pixel hangs off the edge; end of picture.
    const BmpImage image(RunLengthBmp({2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 3, 0, 2, 9, 0, 0, 6, 4, 0, 1}));
    EXPECT_TRUE(boxes->Shown().empty());
    ASSERT_NE(image.Picture(), nullptr);
    // Pixels no code touches stay 0, as the three jumped over in the middle row do. The run of 6
    // is clipped to the 5 columns without wrapping into another row or raising a problem.
    EXPECT_EQ(Read(*image.Picture()), (Grid{{4, 4, 4, 4, 4}, {0, 0, 0, 9, 9}, {7, 7, 1, 2, 3}}));

    // 4 bits: a run alternates its two indexes, high one first.
    Bytes four = RunLengthBmp({5, 0x3A, 0, 1});
    // This 32-bit store covers the 16-bit depth at 28 and also clears the low half of the method
    // at 30, so the method has to be set afterwards.
    StoreLe32(&four[28], 4);
    StoreLe32(&four[30], 2);
    // 16 colours take 64 bytes, so the other 960 bytes of the table are removed and the pixel
    // offset is moved to 118, where the codes now begin.
    StoreLe32(&four[46], 16);
    four.erase(four.begin() + 54 + 64, four.begin() + 54 + 1024);
    StoreLe32(&four[10], 54 + 64);
    const BmpImage nibbles(four);
    // The streamed text is evaluated only when the check fails, so indexing the first box is fine
    // when there is none.
    EXPECT_TRUE(boxes->Shown().empty()) << boxes->Shown()[0].text;
    ASSERT_NE(nibbles.Picture(), nullptr);
    // The byte 0x3A holds the indexes 3 and 10; a run of 5 ends on the high one again. Row 2 is
    // the bottom row, where decoding starts.
    EXPECT_EQ(Read(*nibbles.Picture())[2], (std::vector<std::uint32_t>{3, 10, 3, 10, 3}));
}

TEST(BmpImageTest, RunLengthDataPastThePictureOrEndingEarlyIsReportedAndTheRestShown) {
    // The first data fills the bottom row, ends it and stops after a run in the second, with no
    // end-of-picture code. The second jumps up 3 rows, from row 0 to row 3 of a picture whose last
    // is 2. The third promises 5 literal pixels and supplies 2.
    const std::vector<std::pair<Bytes, const char*>> cases = {
        {{5, 7, 0, 0, 5, 7}, "ends in row 2 of 3"},
        {{0, 2, 0, 3, 0, 0, 1, 1}, "goes on past the top row"},
        {{0, 5, 1, 2}, "ends inside 5 literal pixels"},
    };
    for (const auto& [codes, reason] : cases) {
        ScopedRecordingMessageBoxes boxes;
        const BmpImage image(RunLengthBmp(codes));
        ASSERT_TRUE(image.Problem()) << reason;
        EXPECT_EQ(image.Problem()->kind, FaultKind::Damaged) << reason;
        EXPECT_NE(image.Problem()->detail.find(reason), std::string::npos) << image.Problem()->detail;
        EXPECT_TRUE(boxes->Shown().empty());
        // Broken codes still leave a picture with what was decoded, so a problem and a picture can
        // exist together.
        ASSERT_NE(image.Picture(), nullptr);
    }
}

TEST(BmpImageTest, CopyPictureKeepsIndexesAndSavingKeepsTheBytes) {
    const Bytes bytes = BuildBmp(
        {.width = 3, .height = 2, .bitsPerPixel = 8, .pixels = {{1, 2, 3}, {4, 5, 6}}, .colorTable = Table(256)});
    ScopedRecordingMessageBoxes boxes;
    const BmpImage image(bytes);
    ASSERT_NE(image.Picture(), nullptr);
    // The 3 x 2 picture placed at (1, 1) reaches the right and bottom edges of the 4 x 3 target
    // exactly. The fill value 9 does not occur in the picture, so a pixel written outside that
    // area, or left out inside it, is seen.
    DibBitmap target(4, 3, 8);
    target.Fill(9);
    DeviceContext dc;
    CopyPicture(*image.Picture(), dc, target, 1, 1);
    // The indexes arrive unchanged, not matched to other colours on the way.
    EXPECT_EQ(Read(target), (Grid{{9, 9, 9, 9}, {9, 1, 2, 3}, {9, 4, 5, 6}}));
    // The image keeps the file as it was given, including headers and the padding byte of each
    // 3-pixel row, so saving need not rebuild it from the pixels.
    EXPECT_EQ(Bytes(image.Data().begin(), image.Data().end()), bytes);
}

}  // namespace
}  // namespace kq
