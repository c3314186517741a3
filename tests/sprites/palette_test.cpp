/*
 * Checks how palette entries become pixels and how the palette and colour map loaders treat whole,
 * odd-sized, short and missing files. The first tests build palettes from bytes in memory; the
 * fixture's tests write files under a scratch directory and read them back through the loaders by
 * backslash paths. A loader given `maps` records there how many maps the file holds and lowers the
 * selected index to fit, so the selections are set before each such load. A failed load leaves
 * them alone and tells its reason through the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gamefiles/locator.h"
#include "gamefiles/locator_file_source.h"
#include "platform/headless/recording_message_box.h"
#include "sprites/palette.h"
#include "sprites/palette_files.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

// Palette entries blue, green, red, x with entry i = (i, 2i, 3i) in red,
// green, blue (bytes wrap).
std::vector<std::uint8_t> RampEntries(int count) {
    std::vector<std::uint8_t> entries;
    for (int i = 0; i < count; ++i) {
        // The casts keep the low byte, so entry 99 holds blue 297 - 256 = 41, green 198 and red
        // 99.
        entries.push_back(static_cast<std::uint8_t>(3 * i));
        entries.push_back(static_cast<std::uint8_t>(2 * i));
        entries.push_back(static_cast<std::uint8_t>(i));
        entries.push_back(0x77);
    }
    return entries;
}

TEST(SwapRedBlue, ExchangesTheLowAndThirdByteAndDropsTheTop) {
    const struct {
        std::uint32_t value, swapped;
    } cases[] = {{0x00112233, 0x00332211}, {0xFF112233, 0x00332211}, {0x000000FF, 0x00FF0000}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(SwapRedBlue(c.value), c.swapped) << std::hex << c.value;
}

TEST(PaletteEntries, HundredEntriesLeaveTheRestBlackAndPixelsSwapToColourReferences) {
    const std::vector<std::uint8_t> entries = RampEntries(100);
    const Palette palette(entries, 100);
    for (int i = 0; i < 256; ++i) {
        // A pixel has red in bits 16 to 23 and blue in the low byte, the reverse of a colour
        // reference. Entry 5 is red 5, green 10, blue 15: pixel 0x00050A0F, swapped 0x000F0A05.
        const std::uint32_t r = i < 100 ? static_cast<std::uint8_t>(i) : 0;
        const std::uint32_t g = i < 100 ? static_cast<std::uint8_t>(2 * i) : 0;
        const std::uint32_t b = i < 100 ? static_cast<std::uint8_t>(3 * i) : 0;
        ASSERT_EQ(palette.GetEntryPixel(i), r * 65536 + g * 256 + b) << i;
        ASSERT_EQ(SwapRedBlue(palette.GetEntryPixel(i)), b * 65536 + g * 256 + r) << i;
        ASSERT_EQ(palette.Handle().colors[static_cast<std::size_t>(i)], r * 65536 + g * 256 + b) << i;
    }
    EXPECT_EQ(palette.EntryAt(99).flags, 0) << "the file's fourth byte is not a flag";
}

TEST(PaletteEntries, CountIsHeldToWhatTheEntriesHold) {
    const std::vector<std::uint8_t> entries = RampEntries(10);
    // A count below zero acts as zero, and 300 is held to the ten entries present, so index 9 is
    // the last with colour; -1 means none has.
    const struct {
        int count;
        int lastColoured;
    } cases[] = {{0, -1}, {-5, -1}, {4, 3}, {300, 9}};
    for (const auto& c : cases) {
        const Palette palette(entries, c.count);
        // Entry 0 of the ramp is black itself and would tell nothing, so the check starts at 1; it
        // runs to 11, two past the last entry held.
        for (int i = 1; i < 12; ++i)
            EXPECT_EQ(palette.GetEntryPixel(i) != 0, i <= c.lastColoured) << c.count << " " << i;
    }
}

TEST(PaletteNearest, SmallestDistanceWinsAndTheLowestIndexOnATie) {
    std::vector<std::uint8_t> entries(256 * 4, 0xFF);  // all white
    auto set = [&](int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        entries[static_cast<std::size_t>(4 * i)] = b;
        entries[static_cast<std::size_t>(4 * i + 1)] = g;
        entries[static_cast<std::size_t>(4 * i + 2)] = r;
    };
    set(7, 10, 0, 0);
    set(3, 30, 0, 0);
    set(200, 0, 0, 90);
    set(201, 0, 0, 90);
    const Palette palette(entries, 256);
    const struct {
        std::uint32_t colorRef;
        int nearest;
    } cases[] = {
        {0x00000014, 3},    // red 20: 10 away from entries 7 and 3
        {0x0000000B, 7},    // red 11
        {0x005A0000, 200},  // blue 90 exactly, twice in the palette
        {0x00F0F0F0, 0},    // near white: the first white entry
    };
    // The tie at red 20 goes to entry 3 although entry 7 is as near; red 11 is 1 away from entry 7
    // and 19 from entry 3.
    for (const auto& c : cases) EXPECT_EQ(palette.GetNearestIndex(c.colorRef), c.nearest) << std::hex << c.colorRef;
}

// Loaders read the local folder of a scratch working directory.
class PaletteFiles : public testing::Test {
protected:
    void SetUp() override {
        // The loaders' relative paths are resolved from the working directory, so nothing may be
        // read before it is the scratch one. UseLocalFiles outlives the fixture, hence the reset
        // in TearDown.
        ASSERT_TRUE(cwd_.ok());
        UseLocalFiles = 1;
    }
    void TearDown() override { UseLocalFiles = 0; }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        test::WriteFile(dir_.path(relative), bytes);
    }

    // The order matters: cwd_ is built from dir_'s path, so dir_ comes first, and as members are
    // destroyed in reverse, the directory outlives cwd_.
    test::TempDir dir_;
    test::ScopedWorkingDirectory cwd_{dir_.path()};
    ScopedRecordingMessageBoxes boxes_;
    // The counts and selections the loaders keep, as a fresh start has them.
    MapSelection maps;
    const LocatorFileSource files;
};

// The pattern repeats every 256 bytes, with no value twice in between since 7 is odd: byte 36 is
// 253 and byte 37 wraps to 4.
std::vector<std::uint8_t> Numbered(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST_F(PaletteFiles, PalDatEntriesGetAFourthByteAndShortFilesAreBlackAbove) {
    // Three bytes make an entry, so 302 bytes give 100 entries and the two left over are dropped.
    // An empty file is a palette of no entries, not a failure.
    const struct {
        std::size_t size;
        int count;
    } cases[] = {{768, 256}, {300, 100}, {302, 100}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<std::uint8_t> file = Numbered(c.size);
        Write("data/global/palette/act1/pal.dat", file);
        Result<PaletteTable> read = LoadPaletteDat(files, "data\\global\\palette\\act1\\pal.dat");
        ASSERT_TRUE(read);
        const PaletteTable table = std::move(*read);
        ASSERT_TRUE(table);
        EXPECT_EQ(table.count, c.count);
        const auto entries = table.Entries();
        // The table is full size whatever the file holds: 256 entries of 4 bytes, the black ones
        // with 255 in the fourth byte too.
        ASSERT_EQ(entries.size(), 1024u);
        for (std::size_t i = 0; i < 256; ++i) {
            for (std::size_t k = 0; k < 3; ++k)
                ASSERT_EQ(entries[4 * i + k], i < static_cast<std::size_t>(c.count) ? file[3 * i + k] : 0) << i;
            ASSERT_EQ(entries[4 * i + 3], 255) << i;
        }
        const Palette palette(entries, table.count);
        if (c.count == 100) {
            // The file's order is blue, green, red, so entry 1 comes from bytes 3 to 5, which are
            // 22, 29 and 36: pixel 0x00241D16.
            EXPECT_EQ(palette.GetEntryPixel(1), (file[5] << 16u) | (file[4] << 8u) | file[3]);
            EXPECT_EQ(palette.GetEntryPixel(100), 0u);
        }
    }
}

TEST_F(PaletteFiles, Pl2CountsItsMapsLowersTheSelectionAndConvertsItsBasePalette) {
    // The base palette takes 1024 bytes and each map 256 more, so 778 further bytes are three maps
    // with 10 left over. A selection past the last map is lowered to it, 5 to 2, while 1 is in
    // range and stays.
    const struct {
        std::size_t size;
        int selected, count, lowered;
    } cases[] = {
        {1024 + 3 * 256 + 10, 5, 3, 2},
        {1024 + 3 * 256, 1, 3, 1},
        {1024 + 3 * 256, 3, 3, 2},
        {1024, 31, 0, 0},  // a base palette and no map: the selection stays at 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<std::uint8_t> file = Numbered(c.size);
        Write("data/global/palette/units.pl2", file);
        maps.pl2MapIndex = c.selected;
        Result<LoadedFile> read = LoadPl2(files, "data\\global\\palette\\units.pl2", maps);
        ASSERT_TRUE(read);
        const LoadedFile pl2 = std::move(*read);
        ASSERT_EQ(pl2.size, c.size);
        EXPECT_EQ(maps.pl2MapCount, c.count);
        EXPECT_EQ(maps.pl2MapIndex, c.lowered);
        const auto bytes = pl2.Bytes();
        for (std::size_t i = 0; i < 256; ++i) {  // red, green, blue, flags -> blue, green, red, 0
            ASSERT_EQ(bytes[4 * i], file[4 * i + 2]);
            ASSERT_EQ(bytes[4 * i + 1], file[4 * i + 1]);
            ASSERT_EQ(bytes[4 * i + 2], file[4 * i]);
            ASSERT_EQ(bytes[4 * i + 3], 0);
        }
        // Only the base palette is converted; the maps and the leftover bytes come through as
        // stored.
        EXPECT_TRUE(std::equal(bytes.begin() + 1024, bytes.end(), file.begin() + 1024));
        if (c.count > 0) {
            const auto last = Pl2MapAt(bytes, c.count - 1);
            ASSERT_EQ(last.size(), 256u);
            // Numbered repeats every 256 bytes, so all maps hold the same values and only the
            // address tells them apart: map 2 starts at 1024 + 512 = 1536.
            EXPECT_EQ(last.data(), bytes.data() + 1024 + 256 * (c.count - 1));
        }
        EXPECT_TRUE(Pl2MapAt(bytes, c.count).empty());
        EXPECT_TRUE(Pl2MapAt(bytes, -1).empty());
    }
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(PaletteFiles, ColourMapFilesCountWholeMapsAndLowerBothSelections) {
    // There is no base palette here: 4096 bytes are 16 maps, and 511 are only one. Each selection
    // is held to the last map, so 20 and 16 both become 15.
    const struct {
        std::size_t size;
        int index, shift;
        int count, indexAfter, shiftAfter;
    } cases[] = {
        {4096, 20, 16, 16, 15, 15},
        {4096, 3, 15, 16, 3, 15},
        {256 + 255, 1, 0, 1, 0, 0},
        {100, 2, 0, 0, 0, 0},  // no whole map: both selections stay at 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Write("data/global/items/invgreybrown.dat", Numbered(c.size));
        maps.indexMapIndex = c.index;
        maps.shiftMapIndex = c.shift;
        Result<LoadedFile> read = LoadColorMaps(files, "data\\global\\items\\invgreybrown.dat", maps);
        ASSERT_TRUE(read);
        const LoadedFile file = std::move(*read);
        EXPECT_EQ(file.size, c.size);
        EXPECT_EQ(maps.colorMapCount, c.count);
        EXPECT_EQ(maps.indexMapIndex, c.indexAfter);
        EXPECT_EQ(maps.shiftMapIndex, c.shiftAfter);
        // With no whole map this asks for index -1, which has to give an empty span.
        EXPECT_EQ(ColorMapAt(file.Bytes(), c.count - 1).size(), c.count > 0 ? 256u : 0u);
        EXPECT_TRUE(ColorMapAt(file.Bytes(), c.count).empty());
    }
}

TEST_F(PaletteFiles, ShortPl2IsADamagedFileAndGivesNothing) {
    // This is 24 bytes short of the 1024 a base palette takes. The values set next differ from a
    // fresh start's, so a reset by the failing load would show.
    Write("data/global/palette/short.pl2", Numbered(1000));
    maps.pl2MapCount = 40;
    maps.pl2MapIndex = 39;
    const Result<LoadedFile> pl2 = LoadPl2(files, "data\\global\\palette\\short.pl2", maps);
    ASSERT_FALSE(pl2);
    EXPECT_EQ(pl2.error().kind, FaultKind::Damaged);
    EXPECT_EQ(pl2.error().format, "PL2");
    EXPECT_EQ(pl2.error().file, "data\\global\\palette\\short.pl2");
    EXPECT_EQ(pl2.error().detail, "1000 bytes, too short for its 256 colours");
    EXPECT_EQ(maps.pl2MapCount, 40);
    EXPECT_EQ(maps.pl2MapIndex, 39);
    // Format code shows nothing itself.
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(PaletteFiles, MissingFilesGiveNothingAndLeaveTheCounts) {
    // The PL2 pair is not set here: the 1727 and 31 expected below are what a fresh MapSelection
    // holds.
    maps.colorMapCount = 16;
    maps.indexMapIndex = 4;
    maps.shiftMapIndex = 5;
    const Result<PaletteTable> palette = LoadPaletteDat(files, "data\\global\\palette\\act9\\pal.dat");
    ASSERT_FALSE(palette);
    EXPECT_EQ(palette.error().kind, FaultKind::NotFound);
    EXPECT_EQ(palette.error().file, "data\\global\\palette\\act9\\pal.dat");
    EXPECT_FALSE(LoadColorMaps(files, "data\\global\\missing.dat", maps));
    EXPECT_FALSE(LoadPl2(files, "data\\global\\missing.pl2", maps));
    EXPECT_EQ(maps.colorMapCount, 16);
    EXPECT_EQ(maps.indexMapIndex, 4);
    EXPECT_EQ(maps.shiftMapIndex, 5);
    EXPECT_EQ(maps.pl2MapCount, 1727);
    EXPECT_EQ(maps.pl2MapIndex, 31);
}

}  // namespace
}  // namespace kq
