/*
 * Checks drawing through DeviceContext onto two kinds of target: 8-bit index surfaces, compared as
 * rows of letters, and 32-bit canvases, compared pixel by pixel. A context needs a surface, given
 * by a Canvas or by SelectSurface, before drawing has an effect. Palettes work in two steps,
 * select and then realise, and until then 8-bit indexes stand for a grey ramp. Rectangles include
 * their right and bottom edges throughout.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/device_context.h"

namespace kq {
namespace {

// An 8-bit picture drawn as letters: index 0 is '.', 1 is 'a', 2 is 'b', ...
struct IndexPicture {
    // Rows are padded to a multiple of four bytes, so a pixel is found through stride, not width.
    int width, height, stride;
    std::vector<std::uint8_t> bits;

    // Rounds the row length up: width 6 gives (6 + 3) / 4 * 4 = 8 bytes, width 3 gives 4. The bits
    // start as zero, which prints as dots.
    IndexPicture(int w, int h)
        : width(w), height(h), stride((w + 3) / 4 * 4), bits(static_cast<std::size_t>(stride * h)) {}
    // The first row sets the width, so rows must not be empty and no later row may be shorter than
    // the first.
    explicit IndexPicture(const std::vector<std::string>& rows)
        : IndexPicture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                bits[static_cast<std::size_t>(y * stride + x)] = c == '.' ? 0 : static_cast<std::uint8_t>(c - 'a' + 1);
            }
    }
    // The surface points into bits, so it is valid only while this picture lives. Drawing into it
    // changes the picture directly.
    PixelSurface Surface() { return {bits.data(), width, height, stride, 8}; }
    // Reverses the letter coding and skips the padding bytes, so expected pictures can be written
    // as plain strings.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t v = bits[static_cast<std::size_t>(y * stride + x)];
                row += v == 0 ? '.' : static_cast<char>('a' + v - 1);
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// Both rectangles are inclusive: {1, 1, 2, 2} covers two columns and two rows, and {0, 0, 0, 1} a
// single column.
struct StretchCase {
    const char* name;
    Rect destination;
    Rect sourceArea;
    std::vector<std::string> expected;
};

TEST(DeviceContextStretch, ColourOnColourCopiesIndexesAndClipsToTheSurface) {
    const std::vector<std::string> source = {"ab", "cd"};
    // Scaling is worked out for the full rectangle before clipping. {4, 2, 7, 5} gives each source
    // pixel 2 by 2 target pixels, and only the block for a fits on the 6 by 4 target. The widest
    // rectangle is 2^32 across, more than 32 bits hold; target column 0 lies 2^31 into it, exactly
    // where the second source column begins, so everything visible is d. Source pixels that do not
    // exist leave the target as it was.
    const StretchCase cases[] = {
        {"same size inside", {1, 1, 2, 2}, {0, 0, 1, 1}, {"......", ".ab...", ".cd...", "......"}},
        {"hanging over the top left", {-1, -1, 0, 0}, {0, 0, 1, 1}, {"d.....", "......", "......", "......"}},
        {"enlarged 3 x 2", {0, 0, 5, 3}, {0, 0, 1, 1}, {"aaabbb", "aaabbb", "cccddd", "cccddd"}},
        {"enlarged over the bottom right", {4, 2, 7, 5}, {0, 0, 1, 1}, {"......", "......", "....aa", "....aa"}},
        {"shrunk takes the first pixel", {2, 1, 2, 1}, {0, 0, 1, 1}, {"......", "..a...", "......", "......"}},
        {"empty rectangle", {3, 1, 2, 2}, {0, 0, 1, 1}, {"......", "......", "......", "......"}},
        {"wholly outside", {10, 10, 12, 12}, {0, 0, 1, 1}, {"......", "......", "......", "......"}},
        {"source area beyond the source", {0, 0, 3, 3}, {0, 0, 3, 3}, {"ab....", "cd....", "......", "......"}},
        {"one column of the source", {0, 0, 0, 1}, {1, 0, 1, 1}, {"b.....", "d.....", "......", "......"}},
        {"the widest rectangle", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1, 1},
         {"dddddd", "dddddd", "dddddd", "dddddd"}},
    };
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh, zeroed target, so pixels that stay dots were not written.
        IndexPicture from(source), target(6, 4);
        DeviceContext dc;
        dc.SelectSurface(target.Surface());
        dc.StretchDib(c.destination, c.sourceArea, from.Surface());
        EXPECT_EQ(target.Rows(), c.expected);
    }
}

TEST(DeviceContextStretch, EightBitSourcesTakeTheRealisedPaletteOnACanvas) {
    LogicalPalette palette;
    palette.colors[1] = 0x00102030;
    palette.colors[2] = 0x00FFFFFF;
    IndexPicture from(std::vector<std::string>{"ab"});
    Canvas canvas(3, 1);
    DeviceContext dc(canvas);

    dc.CopyDib(0, 0, from.Surface());
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00010101u) << "a grey ramp before any palette is realised";

    // Selecting returns the palette held before, here none. The new colours take effect with
    // RealizePalette, which returns the number of entries, or 0 when no palette is selected.
    EXPECT_EQ(dc.SelectPalette(&palette), nullptr);
    EXPECT_EQ(dc.RealizePalette(), 256);
    // Drawn one column further right, so pixel 0 keeps its value from the first copy. It shows
    // that realising a palette does not recolour what is already on the canvas.
    dc.CopyDib(1, 0, from.Surface());
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00010101u);
    EXPECT_EQ(canvas.Pixel(1, 0), 0x00102030u);
    EXPECT_EQ(canvas.Pixel(2, 0), 0x00FFFFFFu);
    EXPECT_EQ(dc.SelectPalette(nullptr), &palette);
    EXPECT_EQ(dc.RealizePalette(), 0);
}

TEST(DeviceContextStretch, ColoursOntoEightBitsBecomeTheNearestEntry) {
    LogicalPalette palette;
    // Everything but entries 5 and 9 is white, so a wrong match shows up as a different index.
    for (auto& c : palette.colors) c = 0x00FFFFFF;
    palette.colors[5] = 0x00FF0000;
    palette.colors[9] = 0x000000FF;
    // The first pixel has red 0xF0 and blue 0x10, closest to pure red at entry 5. The second has
    // green 0x10 and blue 0xF0, closest to pure blue at entry 9. The 0xFF on top must not affect
    // the distance.
    const std::uint32_t pixels[2] = {0xFFF00010, 0x000010F0};  // reddish with a top byte, bluish
    IndexPicture target(2, 1);
    DeviceContext dc;
    dc.SelectPalette(&palette);
    dc.RealizePalette();
    dc.SelectSurface(target.Surface());
    dc.CopyDib(0, 0, PixelSource(reinterpret_cast<const std::uint8_t*>(pixels), 2, 1, 8, 32));
    EXPECT_EQ(target.bits[0], 5);
    EXPECT_EQ(target.bits[1], 9);
}

TEST(DeviceContextStretch, ThirtyTwoBitPixelsLoseTheirTopByte) {
    const std::uint32_t pixel = 0xFF123456;
    Canvas canvas(1, 1);
    DeviceContext dc(canvas);
    dc.CopyDib(0, 0, PixelSource(reinterpret_cast<const std::uint8_t*>(&pixel), 1, 1, 4, 32));
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00123456u);
}

TEST(DeviceContextStretch, CopyOntoItselfReadsTheOriginalPixels) {
    IndexPicture picture(std::vector<std::string>{"abc.", "d..."});
    DeviceContext dc;
    dc.SelectSurface(picture.Surface());
    // Source and target share memory and overlap by all but one column. A plain left to right copy
    // would read pixels it had just written and smear the first row to aaaa; the expected aabc
    // needs the original values. The last column falls off the right edge.
    dc.CopyDib(1, 0, picture.Surface());
    EXPECT_EQ(picture.Rows(), (std::vector<std::string>{"aabc", "dd.."}));
}

TEST(DeviceContextStretch, HalftoneAveragesColoursWhenShrinking) {
    // 4 x 2 of 32-bit pixels shrunk to 2 x 1: each target pixel averages a
    // 2 x 2 box, rounded.
    const std::uint32_t pixels[8] = {0x00000000, 0x00640000, 0x000000C8, 0x0000000A,
                                     0x00000000, 0x00000001, 0x00000000, 0x00FF0000};
    Canvas canvas(2, 1);
    DeviceContext dc(canvas);
    EXPECT_EQ(dc.SetStretchBltMode(StretchHalftone), StretchColorOnColor);
    const PixelSource source(reinterpret_cast<const std::uint8_t*>(pixels), 4, 2, 16, 32);
    dc.StretchDib({0, 0, 1, 0}, {0, 0, 3, 1}, source);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00190000u);  // red 100 / 4 = 25; blue 1 / 4 rounds to 0
    // The right box holds blue 200 and 10. Their quarter is 52.5 and becomes 53, so halves round
    // up.
    EXPECT_EQ(canvas.Pixel(1, 0), 0x00400035u);  // red 255 / 4 rounds to 64; blue 210 / 4 to 53
}

TEST(DeviceContextState, ModesAndColoursReturnWhatWasSetBefore) {
    DeviceContext dc;
    EXPECT_EQ(dc.GetStretchBltMode(), StretchColorOnColor);
    EXPECT_EQ(dc.SetStretchBltMode(StretchHalftone), StretchColorOnColor);
    // An unknown mode is refused: the call returns 0 and the halftone mode set before stays.
    EXPECT_EQ(dc.SetStretchBltMode(7), 0);
    EXPECT_EQ(dc.GetStretchBltMode(), StretchHalftone);
    EXPECT_EQ(dc.SetBkColor(0x00123456), 0x00FFFFFFu);
    EXPECT_EQ(dc.GetBkColor(), 0x00123456u);
    EXPECT_EQ(dc.SetTextColor(0x000000FF), 0x00000000u);
    EXPECT_EQ(dc.GetTextColor(), 0x000000FFu);

    // The new context takes over the stretch mode but not a surface, so one must be selected
    // before it can draw.
    DeviceContext memory = DeviceContext::CompatibleWith(dc);
    EXPECT_EQ(memory.GetStretchBltMode(), StretchHalftone);
    EXPECT_EQ(memory.Surface().bits, nullptr);
}

TEST(DeviceContextFill, InclusiveRectangleWithAColourReference) {
    Canvas canvas(4, 3);
    DeviceContext dc(canvas);
    // Colour references keep red in the low byte while canvas pixels keep it in the third, so
    // 0x000000FF reads back as 0x00FF0000. Bottom 5 is cut to the last row, 2.
    dc.FillRect({1, 1, 2, 5}, 0x000000FF);  // pure red as a colour reference, past the bottom
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1;
            EXPECT_EQ(canvas.Pixel(x, y), inside ? 0x00FF0000u : 0u) << x << "," << y;
        }

    IndexPicture picture(3, 1);
    DeviceContext memory;
    memory.SelectSurface(picture.Surface());
    // The left edge is cut from -5 to 0, and the inclusive right edge fills column 1 but not
    // column 2.
    memory.FillRect({-5, 0, 1, 0}, 0x00404040);  // grey 64 is entry 64 of the grey ramp
    EXPECT_EQ(picture.bits[0], 64);
    EXPECT_EQ(picture.bits[1], 64);
    EXPECT_EQ(picture.bits[2], 0);
}

TEST(DeviceContextFill, NothingHappensWithoutAUsableSurface) {
    // With no surface selected, both the fill and the copy must return without touching memory.
    DeviceContext dc;
    dc.FillRect({0, 0, 10, 10}, 0x00FFFFFF);
    IndexPicture from(std::vector<std::string>{"a"});
    dc.CopyDib(0, 0, from.Surface());
    // One byte stands behind surfaces that claim more, so the context has to reject them from
    // their description before writing. An accepted fill would change this byte.
    std::uint8_t byte = 0;
    dc.SelectSurface({&byte, 1, 1, 4, 16});  // unsupported depth
    dc.FillRect({0, 0, 0, 0}, 0x00FFFFFF);
    dc.SelectSurface({&byte, 4, 1, 2, 8});  // rows shorter than the width
    dc.FillRect({0, 0, 0, 0}, 0x00FFFFFF);
    EXPECT_EQ(byte, 0);
}

TEST(CanvasPixels, OutsideReadsZeroAndResizeClears) {
    Canvas canvas(2, 2);
    canvas.Clear(0x00ABCDEF);
    EXPECT_EQ(canvas.Pixel(1, 1), 0x00ABCDEFu);
    EXPECT_EQ(canvas.Pixel(2, 0), 0u);
    EXPECT_EQ(canvas.Pixel(-1, 0), 0u);
    // The old contents are dropped, not carried over: pixels read 0 afterwards although the canvas
    // was filled before. The stride follows the new width, 3 pixels of 4 bytes.
    canvas.Resize(3, 1);
    EXPECT_EQ(canvas.Width(), 3);
    EXPECT_EQ(canvas.Height(), 1);
    EXPECT_EQ(canvas.Pixel(2, 0), 0u);
    EXPECT_EQ(canvas.Surface().stride, 12);
}

}  // namespace
}  // namespace kq
