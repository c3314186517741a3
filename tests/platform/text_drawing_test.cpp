/*
 * Draws text through DeviceContext onto canvases and raw pixel memory, then judges the result by
 * reading pixels back. Most drawing tests fill the surface with a known value, draw, and compare
 * the changed pixels with the cell that GetTextExtent or a font's size predicts. A TextSink set on
 * the context reports the drawing calls themselves, with or without a surface. Fonts are selected
 * by pointer, so each has to outlive its use by the context. The tests run from font choice and
 * context state through plain, tabbed and turned text to reporting and clipping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/drawn_text.h"
#include "platform/font.h"
#include "platform/memory.h"

namespace kq {
namespace {

// The tests never use this as a text or background colour, so a pixel that differs from it has
// been drawn on. Its three channels also differ from each other, which tells it from any grey.
constexpr std::uint32_t Paper = 0x00123456;  // what the canvas holds before drawing

// Starts inside out, so the first pixel sets all four sides through min and max, and a box that
// got none still has left > right. The sides are inclusive: left 4 and right 4 is one pixel wide.
// Ask for Width and Height only when the box is not Empty, because the starting limits are too far
// apart to subtract in an int.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
    bool Empty() const { return left > right; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // An empty box lies within any other, so a test that needs ink has to check for that as well.
    bool Within(const Box& outer) const {
        return Empty() || (left >= outer.left && right <= outer.right && top >= outer.top && bottom <= outer.bottom);
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// The bounding box of every pixel that is not `untouched`.
Box InkOf(const Canvas& canvas, std::uint32_t untouched = Paper) {
    Box box;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Pixel(x, y) != untouched) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

Canvas Paper32(int width, int height) {
    Canvas canvas(width, height);
    canvas.Clear(Paper);
    return canvas;
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Keeps the reports in the order of the drawing calls, so a test can compare them one by one with
// a list.
struct RecordingSink : TextSink {
    std::vector<DrawnText> texts;
    void OnTextDrawn(const DrawnText& text) override { texts.push_back(text); }
};

// DejaVu Sans in an 11-pixel cell: a smooth face for the tests that look
// at coverage and cell geometry.
const Font& Smooth() {
    // Static, so the address stays good for contexts that hold it and the face is loaded once for
    // all the tests.
    static const Font font{FontRequest{.face = "DejaVu Sans", .height = 11}};
    return font;
}

// Measuring needs no surface: the context here has only a font selected.
int WidthIn(const Font& font, std::string_view text) {
    DeviceContext dc;
    dc.SelectFont(&font);
    return dc.GetTextExtent(text).width;
}

TEST(TextFonts, TheDialogFontIsMsSansSerifInAThirteenPixelCell) {
    const Font& font = DialogFont();
    ASSERT_TRUE(font.HasFace());
    EXPECT_EQ(font.Request().face, "MS Sans Serif");
    // Wine's "MS Sans Serif" holds a 13-pixel strike with 11 rows above the
    // baseline; its 52 letters advance 323 pixels, 6.2 on average.
    EXPECT_EQ(font.Height(), 13);
    EXPECT_EQ(font.Ascent(), 11);
    EXPECT_EQ(font.Descent(), 2);
    // The dialog base units the templates are laid out for: 6 x 13.
    EXPECT_EQ(font.AverageCharWidth(), 6);
    // Each call returns the same object, which lets other tests compare fonts by address.
    EXPECT_EQ(&DialogFont(), &font);
}

TEST(TextFonts, ArialMeansLiberationSansTheDialogFacesWinesAndAnyOtherNameDejaVuSans) {
    const std::string text = "Quillet workbench 0123";
    // Draws the same text at the same place for each request and returns a copy of all the pixels,
    // since the canvas ends with the call. Two names that lead to the same face then give equal
    // vectors, and different faces give different ones.
    auto draw = [&](const FontRequest& wanted) {
        const Font font(wanted);
        Canvas canvas = Paper32(200, 20);
        DeviceContext dc(canvas);
        dc.SelectFont(&font);
        dc.TextOut(2, 2, text);
        return std::vector<std::uint32_t>(canvas.Pixels().begin(), canvas.Pixels().end());
    };
    auto named = [](const char* face) {
        FontRequest wanted;
        wanted.face = face;
        return wanted;
    };
    const auto arial = draw(named("Arial"));
    // Names are matched without regard to case, but as a whole: "Arial Black" below is not taken
    // for Arial and falls to the face for unknown names, as Verdana does.
    EXPECT_EQ(draw(named("ARIAL")), arial);
    EXPECT_EQ(draw(named("arial")), arial);
    const auto dejaVu = draw(named("Arial Black"));
    EXPECT_EQ(draw(named("Verdana")), dejaVu);
    EXPECT_NE(arial, dejaVu);
    // Wine's faces: the default 11-pixel cell has no "MS Sans Serif" strike,
    // so both names draw Tahoma there; 13 pixels draw the bitmap face.
    const auto tahoma = draw(named("Tahoma"));
    EXPECT_EQ(draw(named("ms sans serif")), tahoma);
    EXPECT_NE(tahoma, dejaVu);
    EXPECT_NE(tahoma, arial);
    FontRequest sansSerif13 = named("MS Sans Serif");
    sansSerif13.height = 13;
    FontRequest tahoma13 = named("Tahoma");
    tahoma13.height = 13;
    // At 13 pixels the two names part, because the bitmap strike exists for that height and Tahoma
    // is still drawn from its own face.
    EXPECT_NE(draw(sansSerif13), draw(tahoma13));

    FontRequest bold = named("Arial");
    bold.weight = 700;
    FontRequest italic = named("Arial");
    italic.italic = true;
    auto inkCount = [](const std::vector<std::uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != Paper; });
    };
    // Bold has to show both in the pixels, as more ink, and in the measured width, as wider
    // advances. Italic is only required to look different.
    EXPECT_GT(inkCount(draw(bold)), inkCount(arial));
    EXPECT_NE(draw(italic), arial);
    EXPECT_GT(WidthIn(Font(bold), text), WidthIn(Font(named("Arial")), text));
}

// A positive height is the cell itself, a negative one is the em and is converted to a cell, and
// zero means the default of 11. The em of 16 comes to 18.6 and rounds up to 19.
TEST(TextFonts, HeightsAsTheWindowSystemTakesThem) {
    // DejaVu Sans: 2384 units of cell to 2048 of em.
    FontRequest cell{.face = "Verdana"};
    cell.height = 22;
    FontRequest em{.face = "Verdana"};
    em.height = -16;  // 16 pixels of em: 16 * 2384 / 2048 = 18.6 of cell
    FontRequest defaulted{.face = "Verdana"};
    defaulted.height = 0;
    EXPECT_EQ(Font(cell).Height(), 22);
    EXPECT_EQ(Font(em).Height(), 19);
    EXPECT_EQ(Font(defaulted).Height(), 11);
}

// The child process folds its checks into one exit code, 0 only if all of them hold. Its three
// drawing calls must reach the sink although no pixel changes, and TextOut must return false. The
// dialog font still claims a height of 13 and an average width above zero, so layouts that divide
// by them go on working, while measured text is 0 wide.
TEST(TextFontsDeathTest, WithoutAnyFontTextIsReportedButNothingIsDrawn) {
    // This style starts the test program anew for the child instead of only forking, so faces that
    // earlier tests loaded are not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a fresh process, so fontconfig starts from the empty setup.
    EXPECT_EXIT(
        {
            const std::string conf = testing::TempDir() + "quillet-no-fonts.conf";
            std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
            setenv("FONTCONFIG_FILE", conf.c_str(), 1);
            // Nor are Wine's fonts where data files are looked for.
            setenv("XDG_DATA_DIRS", testing::TempDir().c_str(), 1);
            Canvas canvas = Paper32(40, 30);
            DeviceContext dc(canvas);
            RecordingSink sink;
            dc.SetTextSink(&sink);
            const bool drawn = dc.TextOut(2, 2, "Hello");
            dc.DrawRotatedText(20, 25, "Up", 900);
            const int tab[] = {10};
            dc.TabbedTextOut(2, 14, "a\tb", tab, 0);
            const bool ok = !drawn && !DialogFont().HasFace() && DialogFont().Height() == 13 &&
                            DialogFont().AverageCharWidth() > 0 && sink.texts.size() == 3 &&
                            InkOf(canvas, Paper).Empty() && dc.GetTextExtent("Hello").width == 0;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TextState, FontsAndBackgroundModeReturnWhatWasSetBefore) {
    const Font bold(FontRequest{"Arial", 14, 700});
    DeviceContext dc;
    EXPECT_EQ(&dc.CurrentFont(), &DialogFont());
    // SelectFont returns the font it replaces, so a caller can put it back later. Null stands for
    // the dialog font, which is also what a new context starts with.
    EXPECT_EQ(dc.SelectFont(&bold), &DialogFont());
    EXPECT_EQ(&dc.CurrentFont(), &bold);
    EXPECT_EQ(dc.SelectFont(nullptr), &bold);
    EXPECT_EQ(&dc.CurrentFont(), &DialogFont());
    EXPECT_EQ(dc.SelectFont(nullptr), &DialogFont()) << "never null";

    EXPECT_EQ(dc.GetBkMode(), BkOpaque);
    EXPECT_EQ(dc.SetBkMode(BkTransparent), BkOpaque);
    // Values other than the two modes return 0 and change nothing; the mode read back below is
    // still the transparent one.
    EXPECT_EQ(dc.SetBkMode(0), 0);
    EXPECT_EQ(dc.SetBkMode(3), 0);
    EXPECT_EQ(dc.GetBkMode(), BkTransparent);

    dc.SelectFont(&bold);
    // A compatible context starts from the defaults. It does not take over the bold font selected
    // just above or the transparent mode.
    const DeviceContext memory = DeviceContext::CompatibleWith(dc);
    EXPECT_EQ(&memory.CurrentFont(), &DialogFont());
    EXPECT_EQ(memory.GetBkMode(), BkOpaque);
    EXPECT_EQ(dc.GetTextExtent("").width, 0);
    // Empty text still has the height of a line, so only its width is zero.
    EXPECT_EQ(dc.GetTextExtent("").height, bold.Height());
}

TEST(TextOutput, InkLiesInTheCellAndSitsOnTheBaseline) {
    const std::string text = "HIH Hello";
    // The origin is among the places because a cell pushed left or up by a pixel would lose ink
    // there, and the others show that the offset is applied in both directions.
    const struct {
        int x, y;
    } places[] = {{10, 5}, {0, 0}, {37, 12}};
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        Canvas canvas = Paper32(120, 30);
        DeviceContext dc(canvas);
        dc.SelectFont(&Smooth());
        dc.SetBkMode(BkTransparent);
        EXPECT_TRUE(dc.TextOut(place.x, place.y, text));
        const DeviceContext::TextSize size = dc.GetTextExtent(text);
        EXPECT_EQ(size.height, 11);
        // The text has nine characters, so this asks for between 3 and 10 pixels each: loose
        // enough for hinting, tight enough to catch a wrong size.
        EXPECT_GT(size.width, 9 * 3);
        EXPECT_LT(size.width, 9 * 10);
        // Box sides are inclusive, hence the - 1: a cell 50 wide at x = 10 ends at column 59.
        const Box cell{place.x, place.y, place.x + size.width - 1, place.y + size.height - 1};
        const Box ink = InkOf(canvas);
        EXPECT_TRUE(ink.Within(cell)) << ink << " in " << cell;
        EXPECT_LE(ink.left, place.x + 2) << "H starts near the left edge";
        EXPECT_GE(ink.right, cell.right - 3) << "o ends near the right edge";
        // No descenders: the lowest ink is the row just above the baseline,
        // which lies ascent (9) rows below the top of the cell.
        EXPECT_EQ(ink.bottom, place.y + 8);
        // Capitals stand about 7 of the 9 rows of ascent.
        EXPECT_GE(ink.Height(), 6);
        EXPECT_LE(ink.Height(), 9);
    }
}

TEST(TextOutput, FullCoverageIsTheTextColourAndEdgesBlendWithWhatIsThere) {
    // Dark on white, a bright colour on black and white on mid grey, so that blending is tried
    // both upwards and downwards.
    const struct {
        std::uint32_t under;
        ColorRef color;
    } cases[] = {{0x00FFFFFF, 0x00336699}, {0x00000000, 0x0000FF80}, {0x00808080, 0x00FFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        Canvas canvas(80, 16);
        canvas.Clear(c.under);
        DeviceContext dc(canvas);
        dc.SelectFont(&Smooth());
        dc.SetBkMode(BkTransparent);
        dc.SetTextColor(c.color);
        dc.TextOut(1, 1, "Wavy Lines");
        // A ColorRef keeps red in its low byte, the reverse of a pixel, so the colour is converted
        // before pixels are compared with it.
        const std::uint32_t ink = ColorRefToPixel(c.color);
        int full = 0, partial = 0;
        for (const std::uint32_t p : canvas.Pixels()) {
            // In transparent mode the pixels without coverage keep the old colour; they say
            // nothing about blending.
            if (p == c.under) continue;
            p == ink ? ++full : ++partial;
            EXPECT_EQ(p >> 24, 0u);
            // A blend can't leave the range between its two ends in any channel. For white on
            // 0x808080 each channel has to stay within 0x80 to 0xFF, so a value that wraps round
            // or a mixed-up channel shows here.
            for (const int shift : {0, 8, 16}) {
                const int lo = std::min(Channel(ink, shift), Channel(c.under, shift));
                const int hi = std::max(Channel(ink, shift), Channel(c.under, shift));
                EXPECT_GE(Channel(p, shift), lo);
                EXPECT_LE(Channel(p, shift), hi);
            }
        }
        EXPECT_GT(full, 20);
        EXPECT_GT(partial, 0) << "antialiased edges";
    }
}

TEST(TextOutput, OpaqueModeFillsTheCellAndTransparentModeLeavesItAlone) {
    const std::string text = "Fill me";
    for (const int mode : {BkOpaque, BkTransparent}) {
        SCOPED_TRACE(mode);
        Canvas canvas = Paper32(80, 24);
        DeviceContext dc(canvas);
        // No font is selected, so the cell measured below is that of the dialog font.
        dc.SetBkMode(mode);
        dc.SetBkColor(0x00FFFFFF);
        dc.SetTextColor(0x00000000);
        dc.TextOut(6, 7, text);
        const DeviceContext::TextSize size = dc.GetTextExtent(text);
        const Box cell{6, 7, 6 + size.width - 1, 7 + size.height - 1};
        int untouched = 0, white = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) {
                const std::uint32_t p = canvas.Pixel(x, y);
                if (!cell.Contains(x, y)) {
                    // Neither mode may touch a pixel outside the cell. This asserts rather than
                    // expects, so a misplaced cell ends the test at the first wrong pixel instead
                    // of listing hundreds.
                    ASSERT_EQ(p, Paper) << x << "," << y;
                    continue;
                }
                untouched += p == Paper;
                white += p == 0x00FFFFFF;
                if (mode == BkOpaque) {
                    // Black over white gives greys only. A pixel blended with the old canvas
                    // instead of the filled background would have unequal channels, since those of
                    // Paper differ.
                    EXPECT_TRUE(Channel(p, 0) == Channel(p, 8) && Channel(p, 8) == Channel(p, 16));
                }
            }
        if (mode == BkOpaque) {
            EXPECT_EQ(untouched, 0);
            // Letters cover less than half of a cell, so the larger part must be plain background
            // in opaque mode and unchanged canvas in the other.
            EXPECT_GT(white, size.width * size.height / 2);
        } else {
            EXPECT_EQ(white, 0);
            EXPECT_GT(untouched, size.width * size.height / 2);
        }
    }
}

TEST(TextOutput, EightBitSurfacesTakeTheNearestColourTableEntries) {
    LogicalPalette palette;
    // Grey everywhere except for two entries, so the nearest match for each of the colours set
    // below is beyond doubt.
    for (auto& c : palette.colors) c = 0x00808080;
    palette.colors[3] = 0x000000FF;  // blue
    palette.colors[7] = 0x00FFFF00;  // yellow
    for (const int mode : {BkOpaque, BkTransparent}) {
        SCOPED_TRACE(mode);
        // Each row is two bytes longer than its pixels. The check below runs over the whole
        // stride, so writing into that padding counts as a fault as well.
        const int width = 70, height = 20, stride = 72;
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * height), 1);
        DeviceContext dc;
        dc.SelectFont(&Smooth());
        dc.SelectPalette(&palette);
        dc.RealizePalette();
        dc.SelectSurface({bits.data(), width, height, stride, 8});
        dc.SetBkMode(mode);
        // Blue sits in the high byte of a colour reference. This one is 15 short of full blue, so
        // it equals no entry and has to be matched to the nearest, entry 3; the yellow likewise
        // goes to entry 7.
        dc.SetTextColor(0x00F00000);  // a blue as a colour reference
        dc.SetBkColor(0x0000F0F0);    // a yellow
        dc.TextOut(3, 4, "Indexed");
        const int cellRight = 3 + dc.GetTextExtent("Indexed").width - 1;
        int text = 0, background = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < stride; ++x) {
                const std::uint8_t v = bits[static_cast<std::size_t>(y * stride + x)];
                // Rows 4 to 14 are the 11 rows of the Smooth cell drawn at y = 4.
                const bool inCell = x >= 3 && x <= cellRight && y >= 4 && y <= 14;
                if (!inCell) {
                    ASSERT_EQ(v, 1) << x << "," << y;
                    continue;
                }
                text += v == 3;
                background += v == 7;
                // An index can't be blended, so each pixel is either text or what lies behind it:
                // the background entry in opaque mode, the old value 1 in the other.
                EXPECT_TRUE(v == 3 || v == (mode == BkOpaque ? 7 : 1)) << int{v};
            }
        EXPECT_GT(text, 20);
        EXPECT_EQ(background > 0, mode == BkOpaque);

        // Black on white blends to 255 - coverage, so exactly the pixels
        // at 127 or darker there have half coverage or more.
        Canvas blended(width, height);
        blended.Clear(0x00FFFFFF);
        DeviceContext grey(blended);
        grey.SelectFont(&Smooth());
        grey.SetBkMode(BkTransparent);
        grey.TextOut(3, 4, "Indexed");
        // Coverage 128 leaves 255 - 128 = 127 and must be text in the indexed picture; coverage
        // 127 leaves 128 and must not. The blended picture is grey, so one channel is enough to
        // read.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(bits[static_cast<std::size_t>(y * stride + x)] == 3, Channel(blended.Pixel(x, y), 0) <= 127)
                    << x << "," << y;
    }
}

// Segments drawn one by one at hand-worked columns must give the same pixels
// as the tabbed line.
struct TabCase {
    const char* name;
    std::string text;
    // An empty list asks for the default stops.
    std::vector<int> stops;
    // The surface column the stops are counted from, which need not be where the text starts.
    int origin;
    std::vector<int> columns;  // where each segment's cell starts; x is 4
};

std::vector<std::string> Segments(const std::string& text) {
    // Starts with one piece, so there is one more piece than there are tabs and empty ones are
    // kept: "a\t\tb" gives "a", "" and "b". This keeps the pieces in step with the columns.
    std::vector<std::string> pieces(1);
    for (const char c : text) {
        if (c == '\t')
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    return pieces;
}

void ExpectTabbedLineMatches(const TabCase& c) {
    SCOPED_TRACE(c.name);
    Canvas tabbed = Paper32(160, 16), pieces = Paper32(160, 16);
    DeviceContext a(tabbed), b(pieces);
    // Opaque mode would fill the gaps between columns in the tabbed line but not between separate
    // pieces, and the pictures would differ.
    a.SetBkMode(BkTransparent);
    b.SetBkMode(BkTransparent);
    const DeviceContext::TextSize size = a.TabbedTextOut(4, 2, c.text, c.stops, c.origin);
    const std::vector<std::string> segments = Segments(c.text);
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(segments.size(), c.columns.size());
    for (std::size_t i = 0; i < segments.size(); ++i) b.TextOut(c.columns[i], 2, segments[i]);
    EXPECT_TRUE(std::equal(tabbed.Pixels().begin(), tabbed.Pixels().end(), pieces.Pixels().begin()));
    // The width runs from the starting column 4 to the end of the last piece, gaps included. For
    // "ab\tcd" that is 44 plus the width of "cd" less 4.
    EXPECT_EQ(size.width, c.columns.back() + b.GetTextExtent(segments.back()).width - 4);
    EXPECT_EQ(size.height, 13);
}

// A tab goes to the first stop strictly right of the pen, counted from the origin. With steps of
// 40 and origin 4, a pen at 4 moves to 44; with origin 20, a pen just past "a" moves to 20 itself.
// A single explicit stop of 25 from origin 4 is repeated at 29 and 54.
TEST(TabbedText, ColumnsStartAtTheTabStops) {
    // Default stops every 8 of the dialog font's own average widths: a
    // bitmap face's is the width of its "x", 5 pixels in Wine's "MS Sans
    // Serif" 13, so the stops lie 40 apart.
    const TabCase cases[] = {
        {"default stops", "ab\tcd", {}, 4, {4, 44}},
        {"default stops from another origin", "a\tb", {}, 20, {4, 20}},
        {"a tab on a stop goes to the next", "\tb", {}, 4, {4, 44}},
        {"two tabs", "a\t\tb", {}, 4, {4, 44, 84}},
        {"explicit stops", "a\tb\tc", {30, 70}, 0, {4, 30, 70}},
        {"one stop repeats", "a\tb\tc", {25}, 4, {4, 29, 54}},
        {"stops already passed are skipped", "WWWWW\tb", {10, 100}, 0, {4, 100}},
        {"a stop under the pen is passed", "\tb", {0, 30}, 4, {4, 34}},
    };
    for (const TabCase& c : cases) ExpectTabbedLineMatches(c);

    // Past the last of several stops a tab moves nothing.
    const int afterWs = 4 + DeviceContext().GetTextExtent("WWWWW").width;
    // Both stops lie left of where the W's end, so "b" is expected directly after them.
    ExpectTabbedLineMatches({"past the last stop", "WWWWW\tb", {10, 20}, 0, {4, afterWs}});
}

TEST(TabbedText, OpaqueModeFillsTheGapUpToTheStop) {
    Canvas canvas = Paper32(100, 16);
    DeviceContext dc(canvas);
    dc.SetBkColor(0x00FFFFFF);
    const DeviceContext::TextSize size = dc.TabbedTextOut(4, 2, "a\tb", {}, 4);
    const int afterA = 4 + dc.GetTextExtent("a").width;
    // The text starts at the origin, 4, so "b" begins one full step of 40 further on.
    EXPECT_EQ(size.width, 40 + dc.GetTextExtent("b").width);
    for (int x = afterA; x < 44; ++x) EXPECT_EQ(canvas.Pixel(x, 5), 0x00FFFFFFu) << x;
    EXPECT_EQ(canvas.Pixel(4 + size.width, 5), Paper);
    EXPECT_EQ(canvas.Pixel(10, 15), Paper);  // below the 13-pixel cell
}

// Where a turned cell of `width` x `height` lies, by pixel centres: along the
// baseline is (cos, -sin) on the surface, down the cell (sin, cos).
Box TurnedCell(int x, int y, int width, int height, int escapement) {
    // At 900 the text runs up from the reference point and its cell reaches to the right. At (60,
    // 60), a cell of 50 x 11 covers columns 60 to 70 and rows 10 to 59; row 60 is outside, because
    // the turned cell ends at the edge the point marks.
    switch (escapement) {
        case 900: return {x, y - width, x + height - 1, y - 1};
        case 1800: return {x - width, y - height, x - 1, y - 1};
        case 2700: return {x - height, y, x - 1, y + width - 1};
        default: return {x, y, x + width - 1, y + height - 1};
    }
}

TEST(RotatedText, QuarterTurnsLieInTheTurnedCell) {
    const std::string text = "Color Map";
    const Font arial(FontRequest{"Arial"});
    const int width = WidthIn(arial, text);
    const int height = arial.Height();
    // Selects a face other than Arial but of the same 11-pixel height. The cell is measured with
    // Arial, so the match shows that turned text is drawn in Arial whatever face is selected.
    const Font mine(FontRequest{"Tahoma", 11, 400});
    for (const int escapement : {900, 1800, 2700}) {
        for (const int mode : {BkTransparent, BkOpaque}) {
            SCOPED_TRACE(std::to_string(escapement) + " mode " + std::to_string(mode));
            Canvas canvas = Paper32(120, 120);
            DeviceContext dc(canvas);
            dc.SelectFont(&mine);
            dc.SetBkMode(mode);
            RecordingSink sink;
            dc.SetTextSink(&sink);
            dc.DrawRotatedText(60, 60, text, escapement);
            EXPECT_EQ(&dc.CurrentFont(), &mine);
            // The call puts the selected font back but leaves the mode opaque, even when it was
            // transparent before. A caller who wants more transparent text has to set the mode
            // again.
            EXPECT_EQ(dc.GetBkMode(), BkOpaque);
            ASSERT_EQ(sink.texts.size(), 1u);
            EXPECT_EQ(sink.texts[0].escapement, escapement);

            const Box cell = TurnedCell(60, 60, width, height, escapement);
            const Box ink = InkOf(canvas);
            EXPECT_TRUE(ink.Within(cell)) << ink << " in " << cell;
            if (mode == BkOpaque) {
                // Lying within the cell and having its size, the filled area can only be the cell
                // itself.
                EXPECT_EQ(ink.Width(), cell.Width());
                EXPECT_EQ(ink.Height(), cell.Height());
                for (int y = cell.top; y <= cell.bottom; ++y)
                    for (int x = cell.left; x <= cell.right; ++x) ASSERT_NE(canvas.Pixel(x, y), Paper) << x << "," << y;
            } else {
                // At a half turn the text still runs along x; at the quarter turns it runs along
                // y, so width and height change places.
                const int along = escapement == 1800 ? ink.Width() : ink.Height();
                const int across = escapement == 1800 ? ink.Height() : ink.Width();
                EXPECT_GE(along, width - 3);
                EXPECT_LE(across, height);
            }
        }
    }
}

TEST(RotatedText, AtNinetyDegreesTheTextRunsUpwards) {
    const Font arial(FontRequest{"Arial"});
    Canvas first = Paper32(30, 90);
    DeviceContext dc(first);
    dc.SetBkMode(BkTransparent);
    dc.DrawRotatedText(10, 80, "M", 900);
    // The first letter lies just above the reference point...
    const Box m = InkOf(first);
    EXPECT_TRUE(m.Within(TurnedCell(10, 80, WidthIn(arial, "M"), 11, 900))) << m;
    // ... and the rest of the text above it.
    Canvas whole = Paper32(30, 90);
    DeviceContext wide(whole);
    wide.SetBkMode(BkTransparent);
    wide.DrawRotatedText(10, 80, "M.......", 900);
    const Box all = InkOf(whole);
    // Text added after the M may only extend the picture upwards, so the lowest row stays where
    // the M put it.
    EXPECT_EQ(all.bottom, m.bottom);
    EXPECT_LT(all.top, m.top - 10);
    EXPECT_GT(all.Height(), 2 * all.Width()) << "a tall narrow box";
}

TEST(RotatedText, AnyAngleStaysInsideTheTurnedCell) {
    const Font arial(FontRequest{"Arial"});
    const std::string text = "Slanted text";
    const int width = WidthIn(arial, text);
    const int height = arial.Height();
    // Tenths of a degree. -450 and 3150 are the same direction, so negative angles are covered
    // too.
    for (const int escapement : {450, 300, 1350, 3150, -450}) {
        SCOPED_TRACE(escapement);
        Canvas canvas = Paper32(120, 120);
        DeviceContext dc(canvas);
        dc.SelectFont(&arial);  // turned text keeps the selected font's size
        dc.DrawRotatedText(60, 60, text, escapement);  // opaque: the turned cell is filled
        const double angle = escapement * std::numbers::pi / 1800.0;
        // (ux, uy) is one pixel along the baseline and (vx, vy) one pixel down the cell. The y
        // axis points down, hence the minus: at 450 they are about (0.71, -0.71) and (0.71, 0.71).
        const double ux = std::cos(angle), uy = -std::sin(angle), vx = std::sin(angle), vy = std::cos(angle);
        auto at = [&](double u, double v) {
            return canvas.Pixel(static_cast<int>(std::floor(60 + u * ux + v * vx)),
                                static_cast<int>(std::floor(60 + u * uy + v * vy)));
        };
        // Inside the turned cell by a margin everything is drawn, outside by
        // a margin nothing.
        for (double u = 1.5; u < width - 1.5; u += 1)
            for (double v = 1.5; v < height - 1.5; v += 1) ASSERT_NE(at(u, v), Paper) << u << "," << v;
        // Walks just outside the two long sides, starting before the corners and ending after
        // them. A pixel's diagonal is about 1.41, so at a margin of 1.5 the whole pixel holding
        // the point lies on one side of the edge and rounding can't decide the result.
        for (double u = -3; u < width + 3; u += 0.5) {
            ASSERT_EQ(at(u, -1.5), Paper) << u;
            ASSERT_EQ(at(u, height + 1.5), Paper) << u;
        }
        for (double v = -3; v < height + 3; v += 0.5) {
            ASSERT_EQ(at(-1.5, v), Paper) << v;
            ASSERT_EQ(at(width + 1.5, v), Paper) << v;
        }
    }
}

TEST(TextSink, EveryDrawingCallIsReportedOnceWithItsPlace) {
    // The last value is the escapement. Plain TextOut has no angle of its own, so its reports must
    // carry the 450 of this font.
    const Font slanted(FontRequest{"Arial", 13, 400, 450});
    Canvas canvas = Paper32(50, 50);
    DeviceContext dc(canvas);
    DeviceContext nowhere;  // no surface: still reported
    RecordingSink sink;
    dc.SetTextSink(&sink);
    nowhere.SetTextSink(&sink);
    const std::int64_t before = BytesOutstanding();

    dc.TextOut(3, 4, "plain");
    // Measuring draws nothing and must not be reported.
    dc.GetTextExtent("measured only");
    const int stops[] = {20, 40};
    // Reported as one text with its tabs still in it, not once for each column.
    dc.TabbedTextOut(5, 6, "a\tb\tc", stops, 0);
    dc.DrawRotatedText(7, 8, "turned", 2700);
    dc.SelectFont(&slanted);
    dc.TextOut(-100, 9000, "far away");
    dc.TextOut(1, 2, "");
    nowhere.TextOut(11, 12, "into nothing");
    // Null turns reporting off again, so the next call must leave no entry.
    dc.SetTextSink(nullptr);
    dc.TextOut(0, 0, "unheard");

    // The drawing calls may not leave any counted memory behind.
    EXPECT_EQ(BytesOutstanding(), before);
    const std::vector<DrawnText> expected = {
        {"plain", 3, 4, 0},       {"a\tb\tc", 5, 6, 0}, {"turned", 7, 8, 2700},
        {"far away", -100, 9000, 450}, {"", 1, 2, 450},     {"into nothing", 11, 12, 0},
    };
    ASSERT_EQ(sink.texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(sink.texts[i].text, expected[i].text);
        EXPECT_EQ(sink.texts[i].x, expected[i].x);
        EXPECT_EQ(sink.texts[i].y, expected[i].y);
        EXPECT_EQ(sink.texts[i].escapement, expected[i].escapement);
    }
}

// Pixel memory with a guard byte pattern after each row, so writes past the
// right edge show even where they stay inside the allocation.
struct GuardedSurface {
    static constexpr std::uint8_t Guard = 0xAB;
    // The order of these members matters: they are initialised as declared, and stride is worked
    // out from rowBytes and the size of bits from stride.
    int width, height, bitsPerPixel, rowBytes, stride;
    std::vector<std::uint8_t> bits;

    // All memory starts as guard bytes, then the pixels of each row are cleared. With w = 9 and 32
    // bits a row has 36 bytes of pixels and 8 of guard, a stride of 44.
    GuardedSurface(int w, int h, int bpp)
        : width(w), height(h), bitsPerPixel(bpp), rowBytes(w * bpp / 8), stride(rowBytes + 8),
          bits(static_cast<std::size_t>(stride * h), Guard) {
        for (int y = 0; y < h; ++y) std::fill_n(bits.begin() + y * stride, rowBytes, std::uint8_t{0});
    }
    // Hands out a pointer into bits, so this object has to outlive the context that draws on the
    // surface.
    PixelSurface Surface() { return {bits.data(), width, height, stride, bitsPerPixel}; }
    // The guard after one row also lies before the next, so writes to the left of the lower rows
    // show as well.
    bool GuardsIntact() const {
        for (int y = 0; y < height; ++y)
            for (int i = rowBytes; i < stride; ++i)
                if (bits[static_cast<std::size_t>(y * stride + i)] != Guard) return false;
        return true;
    }
    bool AnyInk() const {
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < rowBytes; ++i)
                if (bits[static_cast<std::size_t>(y * stride + i)] != 0) return true;
        return false;
    }
};

TEST(TextClipping, TextOverTheEdgesOfASmallSurfaceStaysInside) {
    // The first five places overlap the surface or come near it. The rest sit at the ends of int,
    // where adding a text width or height to the position would overflow.
    const struct {
        int x, y;
    } places[] = {{-5, -4}, {3, 2}, {6, -8}, {-30, 3}, {5, 5}, {INT_MAX - 2, INT_MIN + 1}, {INT_MIN, INT_MAX},
                  {INT_MAX, INT_MAX}};
    for (const int bpp : {8, 32}) {
        for (const int escapement : {0, 450, 900, 1800, 2700, 3150}) {
            SCOPED_TRACE(std::to_string(bpp) + " bits, escapement " + std::to_string(escapement));
            GuardedSurface surface(9, 6, bpp);
            const Font font(FontRequest{"Arial", 16, 700, escapement, true});
            DeviceContext dc;
            dc.SelectSurface(surface.Surface());
            dc.SelectFont(&font);
            dc.SetBkColor(0x00FFFFFF);
            dc.SetTextColor(0x000000FF);
            for (const auto& place : places) {
                // The last two bytes are above 0x7F and become negative where char is signed, so
                // they also test how characters are looked up.
                dc.TextOut(place.x, place.y, "Wide Wj\xE9\x80");
                const int stops[] = {3};
                // With the origin at INT_MIN the distance from origin to pen doesn't fit in an
                // int, so the search for the next stop needs wider arithmetic.
                dc.TabbedTextOut(place.x, place.y, "\tW\tW", stops, INT_MIN);
            }
            EXPECT_TRUE(surface.GuardsIntact());
            // Without this, code that clipped everything away would pass.
            EXPECT_TRUE(surface.AnyInk());
        }
    }
}

}  // namespace
}  // namespace kq
