// The palette chooser on a game whose d2data.mpq lists palettes of every
// kind: what each list offers, what a choice does to the preview's pixels,
// the map number and its up-down, the background colour, damaged files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/main_window_fixture.h"

namespace kq::test {
namespace {

const std::string ActTwo = "data\\global\\palette\\act2\\pal.dat";
const std::string ActOne = "data\\global\\palette\\act1\\pal.dat";
const std::string Shifts = "data\\global\\palette\\palshift.dat";
const std::string Greys = "data\\global\\items\\palette\\grey.dat";
const std::string OddMaps = "data\\global\\items\\palette\\odd.dat";
const std::string Units = "data\\global\\palette\\units.pl2";
const std::string ShortPl2 = "data\\global\\palette\\short.pl2";
const std::string ActOnePl2 = "data\\global\\palette\\ACT1\\pal.pl2";

constexpr int GreyMaps = 3;
constexpr int UnitMaps = 40;
constexpr int ActOnePl2Maps = 50;

// Map m of the Index file, the shift table, a PL2 (each a different rule).
std::uint8_t GreyMap(int m, int i) { return static_cast<std::uint8_t>(i * 3 + m); }
std::uint8_t ShiftMap(int m, int i) { return static_cast<std::uint8_t>(i + 10 * (m + 1)); }
std::uint8_t UnitMap(int m, int i) { return static_cast<std::uint8_t>(255 - i - m); }
std::uint8_t ActOnePl2Map(int m, int i) { return static_cast<std::uint8_t>(i ^ m); }

// Act 2: red 255 - i, green i, blue 128 (stored blue, green, red).
std::uint32_t ActTwoColor(int i) { return static_cast<std::uint32_t>(255 - i) << 16 | static_cast<std::uint32_t>(i) << 8 | 128; }
// The units PL2's base colours: red i / 2, green 200, blue i (stored red, green, blue, flags).
std::uint32_t UnitColor(int i) { return static_cast<std::uint32_t>(i / 2) << 16 | 200u << 8 | static_cast<std::uint32_t>(i); }

std::vector<std::uint8_t> Maps(int count, std::uint8_t (*map)(int, int)) {
    std::vector<std::uint8_t> bytes;
    for (int m = 0; m < count; ++m)
        for (int i = 0; i < 256; ++i) bytes.push_back(map(m, i));
    return bytes;
}

std::vector<std::uint8_t> Pl2(std::uint32_t (*color)(int), int maps, std::uint8_t (*map)(int, int)) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = color(i);
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c), 0});
    }
    const std::vector<std::uint8_t> rest = Maps(maps, map);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// The entry of the palette nearest to a pixel value, lowest index on a tie.
int Nearest(std::uint32_t (*color)(int), std::uint32_t pixel) {
    int nearest = 0;
    long best = -1;
    for (int i = 0; i < 256; ++i) {
        long d = 0;
        for (int shift : {0, 8, 16}) {
            const long delta = long(color(i) >> shift & 0xFF) - long(pixel >> shift & 0xFF);
            d += delta * delta;
        }
        if (best < 0 || d < best) best = d, nearest = i;
    }
    return nearest;
}

class PaletteChooserTest : public MainWindowTest {
protected:
    std::vector<StormEntry> MoreDataFiles() const override {
        std::vector<std::uint8_t> actTwo;
        for (int i = 0; i < 256; ++i)
            actTwo.insert(actTwo.end(), {128, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i)});
        return {
            {ActTwo, actTwo},
            {Shifts, Maps(8, &ShiftMap)},
            {Greys, Maps(GreyMaps, &GreyMap)},
            {OddMaps, std::vector<std::uint8_t>(300, 9)},
            {Units, Pl2(&UnitColor, UnitMaps, &UnitMap)},
            {ShortPl2, std::vector<std::uint8_t>(1100, 1)},
            {ActOnePl2, Pl2(&ActOneColor, ActOnePl2Maps, &ActOnePl2Map)},
        };
    }

    void Check(int radio) { Click(radio); }
    void Choose(const std::string& entry) {
        const std::vector<std::string> entries = ListEntries(PaletteListId);
        const auto at = std::find(entries.begin(), entries.end(), entry);
        ASSERT_NE(at, entries.end()) << entry;
        hw.Select(main, PaletteListId, static_cast<int>(at - entries.begin()));
        Pump();
    }
    void Spin(int delta) {
        InputSpin(Control(MapSpinnerId), delta);
        Pump();
    }
    bool NumberEnabled() const { return IsWindowEnabled(Control(MapNumberId)) && IsWindowEnabled(Control(MapSpinnerId)); }

    // Every pixel of the panel is colour(index) of its own index.
    template <typename Color>
    void ExpectPanel(Color color) {
        const Rect preview = Preview();
        for (int y = 0; y < PanelHeight; ++y)
            for (int x = 0; x < PanelWidth; ++x)
                ASSERT_EQ(hw.Pixel(main, preview.left + x, preview.top + y), color(PanelIndex(x, y))) << x << "," << y;
    }
};

TEST_F(PaletteChooserTest, EachKindListsWhatTheListFilesNameWithItsFixedEntryFirst) {
    EXPECT_EQ(ButtonGetCheck(Control(PaletteRadioId)), BST_CHECKED);
    EXPECT_EQ(ListEntries(PaletteListId), (std::vector<std::string>{" Default", ActOne, ActTwo}));
    EXPECT_EQ(ListGetCurSel(Control(PaletteListId)), 0);
    EXPECT_FALSE(NumberEnabled());

    Check(IndexRadioId);
    // notes.dat of d2char.mpq is a ".dat" too.
    EXPECT_EQ(ListEntries(PaletteListId), (std::vector<std::string>{" None", NotesTable, Greys, OddMaps}));
    EXPECT_FALSE(NumberEnabled());
    Check(ShiftRadioId);
    EXPECT_EQ(ListEntries(PaletteListId), (std::vector<std::string>{" None", Shifts}));
    Check(Pl2RadioId);
    EXPECT_EQ(ListEntries(PaletteListId), (std::vector<std::string>{" None", ActOnePl2, ShortPl2, Units}));
    // A fresh start: map 31 of the act 1 PL2, counted from 1 in the box.
    EXPECT_TRUE(NumberEnabled());
    EXPECT_EQ(Text(MapNumberId), "32");
    EXPECT_EQ(Desktop().colors.maps.pl2MapCount, ActOnePl2Maps);
    EXPECT_EQ(Desktop().colors.levelMap[5], ActOnePl2Map(31, 5));
    EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(PaletteChooserTest, IndexShiftAndPl2MapsRecolourThePreviewAsPaletteOfMapOfIndex) {
    SelectFile(PanelImage);
    ExpectPanel(&ActOneColor);

    Check(IndexRadioId);
    Choose(Greys);
    EXPECT_TRUE(NumberEnabled());
    EXPECT_EQ(Text(MapNumberId), "1");
    ExpectPanel([](int i) { return ActOneColor(GreyMap(0, i)); });
    Spin(1);
    EXPECT_EQ(Desktop().colors.maps.indexMapIndex, 1);
    ExpectPanel([](int i) { return ActOneColor(GreyMap(1, i)); });
    // The up-down stops at the file's last map.
    Spin(10);
    EXPECT_EQ(Text(MapNumberId), "3");
    EXPECT_EQ(Desktop().colors.maps.indexMapIndex, GreyMaps - 1);
    ExpectPanel([](int i) { return ActOneColor(GreyMap(2, i)); });
    Spin(-10);
    EXPECT_EQ(Desktop().colors.maps.indexMapIndex, 0);

    // A Shift file replaces the Index file.
    Check(ShiftRadioId);
    Choose(Shifts);
    EXPECT_FALSE(Desktop().colors.chosenIndex);
    Spin(4);
    EXPECT_EQ(Desktop().colors.maps.shiftMapIndex, 4);
    ExpectPanel([](int i) { return ActOneColor(ShiftMap(4, i)); });

    // A PL2 brings its own colours and map, and drops the Shift file.
    Check(Pl2RadioId);
    Choose(Units);
    EXPECT_FALSE(Desktop().colors.chosenShift);
    EXPECT_EQ(Text(MapNumberId), "32");
    ExpectPanel([](int i) { return UnitColor(UnitMap(31, i)); });
    Spin(-30);
    EXPECT_EQ(Desktop().colors.maps.pl2MapIndex, 1);
    ExpectPanel([](int i) { return UnitColor(UnitMap(1, i)); });
    EXPECT_EQ(Desktop().colors.levelMap[7], UnitMap(1, 7));
    Spin(100);
    EXPECT_EQ(Text(MapNumberId), std::to_string(UnitMaps));

    // An Index file then goes through the PL2's colours.
    Check(IndexRadioId);
    EXPECT_EQ(ListGetCurSel(Control(PaletteListId)), 0);
    Choose(Greys);
    ExpectPanel([](int i) { return UnitColor(GreyMap(0, i)); });
    // Switching kinds changes nothing drawn.
    Check(PaletteRadioId);
    Check(ShiftRadioId);
    ExpectPanel([](int i) { return UnitColor(GreyMap(0, i)); });

    // " None" in the PL2 list: act 1 again, plain indexes.
    Check(Pl2RadioId);
    Choose(" None");
    EXPECT_FALSE(Desktop().colors.chosenIndex);
    ExpectPanel(&ActOneColor);
    Check(IndexRadioId);
    EXPECT_EQ(ListGetCurSel(Control(PaletteListId)), 0);
    EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(PaletteChooserTest, APalDatWinsOverThePl2sColoursAndDefaultBringsThemBack) {
    SelectFile(PanelImage);
    Check(Pl2RadioId);
    Choose(Units);
    Check(PaletteRadioId);
    Choose(ActTwo);
    EXPECT_FALSE(NumberEnabled());
    ExpectPanel([](int i) { return ActTwoColor(UnitMap(31, i)); });
    EXPECT_EQ(Desktop().colors.entries.data(), Desktop().colors.chosenPalette.Entries().data());
    Choose(" Default");
    ExpectPanel([](int i) { return UnitColor(UnitMap(31, i)); });
    Check(Pl2RadioId);
    Choose(" None");
    Check(PaletteRadioId);
    Choose(ActTwo);
    ExpectPanel(&ActTwoColor);
    Choose(" Default");
    ExpectPanel(&ActOneColor);
    EXPECT_EQ(Desktop().colors.entries.data(), Desktop().colors.defaultTable.data());
}

TEST_F(PaletteChooserTest, TheBackgroundColourIsChosenInTheDialogAndKeptAcrossPalettes) {
    SelectFile(PanelImage);
    const Rect preview = Preview();
    // Act 1's entry 77 exactly (as a colour reference 0x00BBGGRR).
    const std::uint32_t colour = ActOneColor(77);
    const ColorRef ref = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
    hw.Backend().QueueColorAnswer(ref);
    Command(CmdBackgroundColor);
    EXPECT_EQ(hw.Backend().ColorRequests(), 1);
    EXPECT_EQ(Desktop().colors.background, 77);
    EXPECT_EQ(hw.Pixel(main, preview.right, preview.bottom), colour);
    ExpectPanel(&ActOneColor);

    // Cancel keeps it.
    Command(CmdBackgroundColor);
    EXPECT_EQ(Desktop().colors.background, 77);

    // Act 2 has no such colour: its nearest entry takes over.
    Check(PaletteRadioId);
    Choose(ActTwo);
    const int nearest = Nearest(&ActTwoColor, colour);
    EXPECT_NE(nearest, 77);
    EXPECT_EQ(Desktop().colors.background, nearest);
    EXPECT_EQ(hw.Pixel(main, preview.right, preview.bottom), ActTwoColor(nearest));
    // Back in act 1 it is the entry nearest to that colour.
    Choose(" Default");
    EXPECT_EQ(Desktop().colors.background, Nearest(&ActOneColor, ActTwoColor(nearest)));
}

TEST_F(PaletteChooserTest, DamagedFilesAreReportedAndTheProgramGoesOn) {
    SelectFile(PanelImage);
    Check(Pl2RadioId);
    Choose(ShortPl2);
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0], ShortPl2 + " is too short for a PL2 palette: 1100 bytes, 1280 needed (256 colours and "
                                          "one colour map)");
    EXPECT_FALSE(Desktop().colors.chosenPl2);
    EXPECT_FALSE(NumberEnabled());
    EXPECT_EQ(ListGetCurSel(Control(PaletteListId)), 2);
    ExpectPanel(&ActOneColor);

    hw.Boxes().Clear();
    Check(IndexRadioId);
    Choose(OddMaps);
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0],
              OddMaps + " is not a whole number of 256-byte colour maps: 300 bytes; its last 44 bytes are left out");
    EXPECT_EQ(hw.Boxes().Shown()[0].caption, "Notice");
    EXPECT_EQ(Desktop().colors.maps.colorMapCount, 1);
    ExpectPanel([](int) { return ActOneColor(9); });
}

}  // namespace
}  // namespace kq::test
