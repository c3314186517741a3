// The palette viewer in the real main window, on PL2 files built here: the
// frame list of maps, the grid and the stack, the strip, the text colours in
// the game font, the four controls, and short files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sprites/palette_choice.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/glyph_table.h"
#include "viewers/game_font.h"
#include "viewers/palette_viewer.h"

namespace kq::test {
namespace {

const std::string GamePl2 = "data\\global\\palette\\test.pl2";
const std::string SmallPl2 = "data\\global\\palette\\small.pl2";
const std::string TinyPl2 = "data\\global\\palette\\tiny.pl2";
const std::string Greys = "data\\global\\items\\palette\\grey.dat";

// The game's size: 1727 whole maps and 39 bytes.
constexpr std::size_t GameSize = 1024 + 1727 * 256 + 39;
constexpr std::size_t TextMaps = 1024 + 0x6B227;
constexpr std::uint8_t Glyph = 50;

// Base colour i: red i, green 255 - i, blue 5 i; all distinct.
std::uint32_t Base(int i) {
    return static_cast<std::uint32_t>(i) << 16 | static_cast<std::uint32_t>(255 - i) << 8 | ((i * 5) & 0xFF);
}
// The byte at file position p past the base palette.
std::uint8_t At(std::size_t p) { return static_cast<std::uint8_t>(p * 13 + p / 256); }
std::uint8_t MapByte(int map, int k) { return At(1024 + 256 * static_cast<std::size_t>(map) + k); }

std::vector<std::uint8_t> Pl2Of(std::size_t size) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = Base(i);
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c), 0});
    }
    for (std::size_t p = 1024; p < size; ++p) bytes.push_back(At(p));
    bytes.resize(size);
    return bytes;
}

// A font whose every glyph is 2 x 2 pixels of index 50, advancing 3.
std::vector<std::uint8_t> FontTable() {
    return test::GlyphTableFrameByCode([](int) { return 3; });
}

class PaletteViewerTest : public MainWindowTest {
protected:
    std::vector<StormEntry> MoreDataFiles() const override {
        std::vector<std::uint8_t> greys;
        for (int m = 0; m < 2; ++m)
            for (int i = 0; i < 256; ++i) greys.push_back(static_cast<std::uint8_t>(255 - i - m));
        return {
            {GamePl2, Pl2Of(GameSize)},
            {SmallPl2, Pl2Of(1024 + 3 * 256)},
            {TinyPl2, Pl2Of(500)},
            {Greys, greys},
            {"data\\local\\font\\latin\\font16.dc6", Dc6Bytes(1, 256, 2, 2, 0, 0, [](int, int) { return Glyph; })},
            {"data\\local\\font\\latin\\font16.tbl", FontTable()},
        };
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        SmallGameFont = new GameFont(SmallGameFontFile);
        // The files are in d2data.mpq.
        Command(CmdSourceFirst + DataSlot);
        hw.Boxes().Clear();
    }
    void TearDown() override {
        delete SmallGameFont;
        SmallGameFont = nullptr;
        MainWindowTest::TearDown();
    }

    PaletteViewer* Viewer() const { return dynamic_cast<PaletteViewer*>(window->viewer); }
    void SelectFrame(int frame) {
        hw.Select(main, FrameListId, frame);
        Pump();
    }
    std::uint32_t PreviewPixel(int x, int y) { return hw.Pixel(main, Preview().left + x, Preview().top + y); }
    Rect Strip() const {
        const Rect r = GetWindowRect(Control(DrawingFrameTopId));
        return {r.left + 21, r.top + 21, r.right - 2, r.bottom - 2};
    }
    Rect TextColours() const { return GetWindowRect(Control(DrawingFrameBottomId)); }
    // The grid square of palette index k, sampled at its centre.
    std::uint32_t Square(int k) { return PreviewPixel(16 * (k % 16) + 8, 16 * (k / 16) + 8); }
};

TEST_F(PaletteViewerTest, APl2ShowsItsMapsAsFramesTheGridTheStripAndTheControls) {
    SelectFile(GamePl2);
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_TRUE(ShownTexts().empty());
    // 1727 whole maps and one frame for the 39 bytes after them.
    EXPECT_EQ(ListGetCount(Control(FrameListId)), 1728);
    EXPECT_EQ(ListGetText(Control(FrameListId), 1727).value_or(""), "1727");
    EXPECT_EQ(Text(TextMapOffsetEditId), "6b227");
    EXPECT_EQ(Text(UseFrameButtonId), "Use Frame ->");
    EXPECT_EQ(Text(IndexMapButtonId), "index map");
    EXPECT_EQ(Text(UseIndexButtonId), "Use Index");
    EXPECT_TRUE(MenuGreyed(SaveAsCommand));
    EXPECT_NE(hw.FindText(main, "Text Index offset (hex)"), nullptr);
    EXPECT_NE(hw.FindText(main, "Palette Color ---- >>>>"), nullptr);
    EXPECT_NE(hw.FindText(main, "Color Map ---- >>>>"), nullptr);

    for (int k : {0, 1, 17, 100, 255}) EXPECT_EQ(Square(k), Base(MapByte(0, k))) << k;
    const Rect strip = Strip();
    for (int row : {0, 1, 40})
        for (int x : {0, 9, 255})
            EXPECT_EQ(hw.Pixel(main, strip.left + x, strip.top + row), Base(MapByte(row, x))) << row << "," << x;

    // Frame 3: map 3 in the grid, the strip from map 3 on.
    SelectFrame(3);
    for (int k : {0, 77}) EXPECT_EQ(Square(k), Base(MapByte(3, k))) << k;
    EXPECT_EQ(hw.Pixel(main, strip.left + 5, strip.top), Base(MapByte(3, 5)));
    // The last frame holds 39 bytes: 39 squares, the rest background.
    SelectFrame(1727);
    EXPECT_EQ(Square(38), Base(MapByte(1727, 38)));
    EXPECT_EQ(Square(39), Square(255));
    EXPECT_EQ(hw.Pixel(main, strip.left + 38, strip.top), Base(MapByte(1727, 38)));
    EXPECT_EQ(hw.Pixel(main, strip.left + 39, strip.top), hw.Pixel(main, strip.left, strip.top + 1));

    // The stack: row y is map f + y.
    SelectFrame(10);
    Click(IndexMapButtonId);
    EXPECT_EQ(Text(IndexMapButtonId), "palette");
    for (int y : {0, 1, 200})
        for (int x : {0, 128, 255}) EXPECT_EQ(PreviewPixel(x, y), Base(MapByte(10 + y, x))) << x << "," << y;
    Click(IndexMapButtonId);
    EXPECT_EQ(Text(IndexMapButtonId), "index map");
}

TEST_F(PaletteViewerTest, TheTextColoursGoThroughTheMapsAtTheOffsetTheEditOrTheFrameSets) {
    SelectFile(GamePl2);
    const Rect r = TextColours();
    auto glyphAt = [&](int i) {
        const int x = i % 2 ? 160 : 10, y = 15 * (i / 2);
        return hw.Pixel(main, r.left + x, r.top + y);
    };
    for (int i : {0, 1, 12}) EXPECT_EQ(glyphAt(i), Base(At(TextMaps + 256 * i + Glyph))) << i;

    // Either case; one more than the game's offset is refused.
    hw.Type(main, TextMapOffsetEditId, "6B228");
    Pump();
    EXPECT_EQ(Viewer()->textMapOffset, 0x6B227u);
    hw.Type(main, TextMapOffsetEditId, "200");
    Pump();
    EXPECT_EQ(Viewer()->textMapOffset, 0x200u);
    for (int i : {0, 5}) EXPECT_EQ(glyphAt(i), Base(MapByte(2 + i, Glyph))) << i;
    hw.Type(main, TextMapOffsetEditId, "");
    Pump();
    EXPECT_EQ(Viewer()->textMapOffset, 0u);

    SelectFrame(5);
    Click(UseFrameButtonId);
    EXPECT_EQ(Text(TextMapOffsetEditId), "500");
    for (int i : {0, 12}) EXPECT_EQ(glyphAt(i), Base(MapByte(5 + i, Glyph))) << i;
}

TEST_F(PaletteViewerTest, UseIndexWaitsForAnIndexFileThenShowsItsMaps) {
    SelectFile(GamePl2);
    Click(UseIndexButtonId);
    EXPECT_EQ(Text(UseIndexButtonId), "Use Index");
    EXPECT_EQ(Viewer()->useIndexFile, 0);

    Click(IndexRadioId);
    const std::vector<std::string> entries = ListEntries(PaletteListId);
    hw.Select(main, PaletteListId, static_cast<int>(std::find(entries.begin(), entries.end(), Greys) - entries.begin()));
    Pump();
    ASSERT_TRUE(Desktop().colors.chosenIndex);
    InputSpin(Control(MapSpinnerId), 1);
    Pump();
    ASSERT_EQ(Desktop().colors.maps.indexMapIndex, 1);
    Click(UseIndexButtonId);
    EXPECT_EQ(Text(UseIndexButtonId), "Use selection");
    // The grid: the chosen map of the Index file.
    for (int k : {0, 200}) EXPECT_EQ(Square(k), Base(255 - k - 1)) << k;
    // The stack: 21 rows from the Index file's map 0 (its two maps, then nothing).
    Click(IndexMapButtonId);
    EXPECT_EQ(PreviewPixel(3, 0), Base(255 - 3));
    EXPECT_EQ(PreviewPixel(3, 1), Base(255 - 3 - 1));
    EXPECT_EQ(PreviewPixel(3, 2), PreviewPixel(300, 250));
    Click(UseIndexButtonId);
    EXPECT_EQ(Text(UseIndexButtonId), "Use Index.dat");
}

TEST_F(PaletteViewerTest, ShortFilesShowWhatTheyHoldAndSaySo) {
    // Three whole maps: four frames, the last one empty.
    SelectFile(SmallPl2);
    EXPECT_EQ(ListGetCount(Control(FrameListId)), 4);
    EXPECT_NE(hw.FindText(main, "3 maps + 0 bytes"), nullptr);
    // The text maps lie past the end: the texts are written unmapped.
    EXPECT_NE(hw.FindText(main, "Text colour maps past the end"), nullptr);
    EXPECT_EQ(hw.Pixel(main, TextColours().left + 10, TextColours().top), Base(Glyph));
    SelectFrame(3);
    EXPECT_EQ(Square(0), Square(255));
    EXPECT_TRUE(ShownTexts().empty());

    SelectFile(TinyPl2);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{TinyPl2 + " is too short for a PL2 palette: 500 bytes, 1024 "
                                                                 "needed for its 256 colours"}));
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(ListGetCount(Control(FrameListId)), 0);
    EXPECT_NE(hw.FindText(main, "Too short: 500 bytes"), nullptr);
    // Another file goes on as usual, and the viewer's controls are gone.
    SelectFile(Greys);
    EXPECT_EQ(Control(TextMapOffsetEditId), 0u);
    EXPECT_EQ(Control(UseIndexButtonId), 0u);
}

TEST(TextMapOffset, ReadsHexInEitherCaseAndOtherCharactersAsLargeDigits) {
    EXPECT_EQ(ParseTextMapOffset("6B227"), 0x6B227u);
    EXPECT_EQ(ParseTextMapOffset("6b227"), 0x6B227u);
    EXPECT_EQ(ParseTextMapOffset(""), 0u);
    EXPECT_EQ(ParseTextMapOffset("500"), 0x500u);
    // A blank is digit -16: every bit above it set.
    EXPECT_GT(ParseTextMapOffset(" 1"), 0x6B227u);
    EXPECT_GT(ParseTextMapOffset("zzzzz"), 0x6B227u);
}

}  // namespace
}  // namespace kq::test
