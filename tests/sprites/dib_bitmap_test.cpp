/*
 * Builds small device-independent bitmaps and compares their layout, their bytes and what they
 * draw with values worked out by hand. Pixels are set through Bits() and Stride() or by Fill, then
 * drawn onto a Canvas through a DeviceContext or copied into a second bitmap, and read back. Where
 * 8-bit indexes must become colours, a palette is selected and realized in the context before
 * drawing. The tests share no objects, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fault_text.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"

namespace kq {
namespace {

// Differs from every colour the tests draw over it, so both a stray write and a missed pixel show
// up.
constexpr std::uint32_t Untouched = 0x00ABCDEF;

// Steps by Stride(), not by width, and copies the four bytes so that no aligned or aliased access
// is needed. The caller must pass a 32-bit bitmap and a position inside it, as nothing is checked.
std::uint32_t Word(const DibBitmap& bitmap, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, bitmap.Bits() + y * bitmap.Stride() + 4 * x, 4);
    return v;
}
// Stores the value as it is, whereas Fill takes a colour reference and swaps red and blue.
void SetWord(DibBitmap& bitmap, int x, int y, std::uint32_t v) {
    std::memcpy(bitmap.Bits() + y * bitmap.Stride() + 4 * x, &v, 4);
}

TEST(DibBitmapLayout, RowsArePaddedToFourBytes) {
    const struct {
        int width, bits, stride;
    } cases[] = {{10, 8, 12}, {10, 32, 40}, {1, 8, 4}, {4, 8, 4}, {5, 8, 8}, {3, 32, 12}};
    // The stride is the row's bytes rounded up to a multiple of four: 10 pixels of 8 bits take 10
    // bytes and become 12, 5 become 8, while 3 pixels of 32 bits take 12 and need no padding.
    for (const auto& c : cases) {
        DibBitmap bitmap(c.width, 3, c.bits);
        ASSERT_TRUE(bitmap.Valid());
        EXPECT_EQ(DibStride(c.width, c.bits), c.stride) << c.width << " x " << c.bits;
        EXPECT_EQ(bitmap.Stride(), c.stride);
        // Padding counts towards the size: 10 x 3 at 8 bits gives 36 bytes, not 30.
        EXPECT_EQ(bitmap.ImageSize(), static_cast<std::uint32_t>(3 * c.stride));
        EXPECT_EQ(bitmap.Width(), c.width);
        EXPECT_EQ(bitmap.Height(), 3);
        EXPECT_EQ(bitmap.BitsPerPixel(), c.bits);
    }
}

TEST(DibBitmapFill, ThirtyTwoBitsTakeAColourReferenceEightBitsAnIndex) {
    DibBitmap colours(3, 2, 32);
    // A colour reference has red in its lowest byte, a pixel has it in bits 16 to 23, so
    // 0x000000FF must be stored as 0x00FF0000.
    colours.Fill(0x000000FF);  // pure red as a colour reference
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Word(colours, x, y), 255u * 65536u);

    DibBitmap indexes(5, 2, 8);
    // Just the low byte of the argument can serve as an index, so 0x1234 fills with 0x34.
    indexes.Fill(0x1234);
    // Runs over ImageSize(), so the three padding bytes after each row of five are expected to be
    // filled too.
    for (std::uint32_t i = 0; i < indexes.ImageSize(); ++i) ASSERT_EQ(indexes.Bits()[i], 0x34) << i;
}

TEST(DibBitmapCreation, FailuresAreReportedAndDrawNothing) {
    const struct {
        int width, height, bits;
        const char* caption;
        int error;
    } cases[] = {
        {0, 5, 8, "Create DIB failed 0 x 5 x 8", EINVAL},
        {5, 0, 32, "Create DIB failed 5 x 0 x 32", EINVAL},
        {-3, 4, 8, "Create DIB failed -3 x 4 x 8", EINVAL},
        {4, 4, 16, "Create DIB failed 4 x 4 x 16", EINVAL},
        {100000, 100000, 32, "Create DIB failed 100000 x 100000 x 32", ENOMEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Must exist before the bitmap is made, or a box shown during creation would not be
        // recorded.
        ScopedRecordingMessageBoxes boxes;
        DibBitmap bitmap(c.width, c.height, c.bits);
        EXPECT_FALSE(bitmap.Valid());
        EXPECT_EQ(bitmap.Bits(), nullptr);
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.ImageSize(), 0u);
        // Said by the caller from the bitmap's fault; nothing is shown here.
        EXPECT_TRUE(boxes->Shown().empty());
        // Stops the test here if there is no fault, because the next line dereferences it.
        ASSERT_TRUE(bitmap.Problem());
        const FaultBox box = DesktopMessageFor(*bitmap.Problem());
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, std::strerror(c.error));
        EXPECT_EQ(box.icon, MessageIcon::Information);

        // A failed bitmap has null Bits(), so filling it, stretching it and copying from it must
        // all return without touching memory or the canvas.
        Canvas canvas(4, 4);
        canvas.Clear(Untouched);
        DeviceContext dc(canvas);
        bitmap.Fill(0);
        bitmap.StretchTo(dc, {0, 0, 3, 3}, StretchColorOnColor);
        DibBitmap target(4, 4, 8);
        bitmap.CopyInto(target, dc, 0, 0);
        for (std::uint32_t pixel : canvas.Pixels()) ASSERT_EQ(pixel, Untouched);
        EXPECT_TRUE(boxes->Shown().empty());
    }
}

TEST(DibBitmapStretch, InclusiveRectangleCoversExactlyItsPixelsThroughTheSelectedPalette) {
    // Four bytes per entry in the order blue, green, red, unused; index 7 therefore becomes the
    // pixel 0x00010203.
    std::vector<std::uint8_t> entries(256 * 4, 0);
    entries[4 * 7 + 0] = 3;  // blue
    entries[4 * 7 + 1] = 2;  // green
    entries[4 * 7 + 2] = 1;  // red
    const Palette palette(entries, 256);
    DibBitmap bitmap(palette, 3, 4, 8);  // any size: the rectangle decides the area
    bitmap.Fill(7);

    Canvas canvas(40, 40);
    canvas.Clear(Untouched);
    DeviceContext dc(canvas);
    dc.SelectPalette(&palette.Handle());
    dc.RealizePalette();
    // Both corners belong to the rectangle: columns 10 to 19 and rows 10 to 29 make 10 x 20
    // pixels.
    bitmap.StretchTo(dc, {10, 10, 19, 29}, StretchColorOnColor);
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 29;
            ASSERT_EQ(canvas.Pixel(x, y), inside ? 0x00010203u : Untouched) << x << "," << y;
            drawn += inside;
        }
    EXPECT_EQ(drawn, 10 * 20);
}

TEST(DibBitmapStretch, HalftoneAveragesWhenShrinkingAndMatchesColourOnColourWhenEnlarging) {
    // Pixels 0x00RRGGBB: black, grey 100, (200,200,200), (10,20,30).
    DibBitmap bitmap(4, 1, 32);
    SetWord(bitmap, 0, 0, 0x00000000);
    SetWord(bitmap, 1, 0, 0x00646464);
    SetWord(bitmap, 2, 0, 0x00C8C8C8);
    SetWord(bitmap, 3, 0, 0x000A141E);

    // The rectangles are inclusive, so {0, 0, 1, 0} is two pixels wide and {0, 0, 7, 0} eight.
    // Shrinking four pixels to two without averaging keeps pixels 0 and 2; enlarging to eight
    // repeats each pixel twice in both modes.
    const struct {
        int mode;
        Rect rect;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {StretchColorOnColor, {0, 0, 1, 0}, {0x00000000, 0x00C8C8C8}},
        {StretchHalftone, {0, 0, 1, 0}, {0x00323232, 0x00696E73}},  // (0+100)/2; (200+10)/2, (200+20)/2, (200+30)/2
        {StretchColorOnColor, {0, 0, 7, 0}, {0, 0, 0x646464, 0x646464, 0xC8C8C8, 0xC8C8C8, 0x0A141E, 0x0A141E}},
        {StretchHalftone, {0, 0, 7, 0}, {0, 0, 0x646464, 0x646464, 0xC8C8C8, 0xC8C8C8, 0x0A141E, 0x0A141E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Canvas canvas(8, 1);
        DeviceContext dc(canvas);
        // Starts from the mode the case does not use; with the same mode, a StretchTo that forgot
        // to restore it would go unnoticed.
        dc.SetStretchBltMode(c.mode == StretchHalftone ? StretchColorOnColor : StretchHalftone);
        const int before = dc.GetStretchBltMode();
        bitmap.StretchTo(dc, c.rect, c.mode);
        for (std::size_t x = 0; x < c.expected.size(); ++x)
            EXPECT_EQ(canvas.Pixel(static_cast<int>(x), 0), c.expected[x]) << x;
        EXPECT_EQ(dc.GetStretchBltMode(), before) << "the context's own mode comes back";
    }
}

TEST(DibBitmapCopy, CopiesUnscaledAndClippedIntoTheTarget) {
    DibBitmap source(2, 2, 8);
    source.Bits()[0] = 1;
    source.Bits()[1] = 2;
    // The second row begins at Stride(), which is 4 for this two-pixel width.
    source.Bits()[source.Stride()] = 3;
    source.Bits()[source.Stride() + 1] = 4;
    Canvas canvas(1, 1);
    DeviceContext dc(canvas);

    // At (2, -1) the source's top row lies above the target and its right column beyond it, which
    // leaves index 3 alone in the top right corner.
    const struct {
        int x, y;
        std::vector<std::string> expected;  // indexes as digits
    } cases[] = {
        {1, 1, {"000", "012", "034"}},
        {2, -1, {"003", "000", "000"}},
        {-2, 0, {"000", "000", "000"}},
    };
    for (const auto& c : cases) {
        // Not filled first, so the expected zeros also rely on a new bitmap starting out zeroed.
        DibBitmap target(3, 3, 8);
        source.CopyInto(target, dc, c.x, c.y);
        std::vector<std::string> rows;
        for (int y = 0; y < 3; ++y) {
            std::string row;
            for (int x = 0; x < 3; ++x) row += static_cast<char>('0' + target.Bits()[y * target.Stride() + x]);
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.expected) << c.x << "," << c.y;
    }

    // Into 32 bits the indexes become the colours of the context's palette.
    std::vector<std::uint8_t> entries(256 * 4, 0);
    entries[4 * 4 + 2] = 0xEE;  // index 4 is red 0xEE
    const Palette palette(entries, 256);
    dc.SelectPalette(&palette.Handle());
    dc.RealizePalette();
    DibBitmap colours(2, 2, 32);
    // Index 4 sits at (1, 1) and takes the red entry; index 1 at (0, 0) has an all-zero entry and
    // becomes black.
    source.CopyInto(colours, dc, 0, 0);
    EXPECT_EQ(Word(colours, 1, 1), 0x00EE0000u);
    EXPECT_EQ(Word(colours, 0, 0), 0u);
}

}  // namespace
}  // namespace kq
