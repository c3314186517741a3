// The sprite commands' source and colour options, run for real on the demo
// game: --game with and without --local, --palette actN or a file, Index,
// Shift and PL2 maps chosen as the palette chooser does, and the errors.
// Expected pictures are worked out here from the files StormLib reads back:
// pixel = palette[map[index]].
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sprites/dc6_file.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

const std::string Orb = "data\\global\\chars\\demo\\demoorb.dc6";
const std::string Greys = "data\\global\\items\\palette\\grey.dat";
const std::string Shifts = "data\\global\\palette\\palshift.dat";
const std::string ActFourPl2 = "data\\global\\palette\\ACT4\\pal.pl2";

using Rgb = std::vector<std::uint8_t>;  // 256 x red, green, blue

// Reads the raw material of the expected pictures straight from d2data.mpq; a file that cannot be
// read gives an empty vector, not an error.
std::vector<std::uint8_t> Data(const std::string& name) {
    return test::StormReadFile(Demo().path("game/d2data.mpq"), name).value_or(std::vector<std::uint8_t>{});
}

// A pal.dat stores blue, green, red, three bytes a colour, so entry i is read backwards from 3 * i
// + 2. The input must hold at least 768 bytes.
Rgb FromPalDat(const std::vector<std::uint8_t>& b) {
    Rgb rgb;
    for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), {b[3 * i + 2], b[3 * i + 1], b[3 * i]});
    return rgb;
}
// A PL2 starts with 256 colours of four bytes, red first; the fourth byte is passed over. The
// input must hold at least 1024 bytes.
Rgb FromPl2(const std::vector<std::uint8_t>& b) {
    Rgb rgb;
    for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), {b[4 * i], b[4 * i + 1], b[4 * i + 2]});
    return rgb;
}
Rgb Act(int n) { return FromPalDat(Data("data\\global\\palette\\act" + std::to_string(n) + "\\pal.dat")); }

std::vector<std::uint8_t> Identity() {
    std::vector<std::uint8_t> map(256);
    for (int i = 0; i < 256; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return map;
}
// n counts from 0 while --map counts from 1: --map 40 on a PL2 is n = 39 with offset 1024, so the
// map starts at 1024 + 256 * 39 = 11008. The file must reach at least 256 bytes beyond that start.
std::vector<std::uint8_t> MapOf(const std::vector<std::uint8_t>& file, std::size_t offset, int n) {
    const auto at = file.begin() + static_cast<std::ptrdiff_t>(offset + 256 * static_cast<std::size_t>(n));
    return {at, at + 256};
}

// Frame 0 of the sprite as a PPM drawn by hand: index 0 where nothing is
// drawn, every index through the map, then the palette.
std::string ExpectedPpm(const std::vector<std::uint8_t>& sprite, const std::vector<std::uint8_t>& map, const Rgb& rgb) {
    const CountedVector<std::uint8_t> bytes(sprite.begin(), sprite.end());
    const Dc6File file(bytes, "expected");
    const Dc6FrameHeader h = file.GetFrameHeader(0);
    DibBitmap picture(h.width, h.height, 8);
    // Pixels the sprite leaves out keep this 0, which the loop below takes as transparent.
    picture.Fill(0);
    BlitDc6Frame(file, picture, 0, 0, 0);
    std::string ppm = "P6\n" + std::to_string(h.width) + " " + std::to_string(h.height) + "\n255\n";
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // Rows are found by the stride because a bitmap row can be padded beyond its width.
            const std::uint8_t index = picture.Bits()[static_cast<std::size_t>(y) * picture.Stride() + x];
            // Transparent pixels are not drawn, so the map never touches them.
            const std::uint8_t shown = index == 0 ? 0 : map[index];
            for (int c = 0; c < 3; ++c) ppm.push_back(static_cast<char>(rgb[3 * shown + c]));
        }
    return ppm;
}

// A file that cannot be opened gives an empty string, so a picture that was never written fails
// the comparison with the expected one.
std::string ReadText(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT_NE returns from this helper only; the calling test runs on with the failure
    // recorded.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class ColourOptionsTest : public ::testing::Test {
protected:
    // Has to be declared before out, whose initialiser asks it for a path; members are built in
    // declaration order.
    test::TempDir scratch;
    std::string out = scratch.path("out.ppm");
    std::string game = Demo().path("game");
    std::vector<std::uint8_t> orb =
        test::StormReadFile(Demo().path("game/d2char.mpq"), Orb).value_or(std::vector<std::uint8_t>{});

    test::ProgramResult Render(std::vector<std::string> options, const std::string& cwd = "") {
        std::vector<std::string> args = {"dc6", "render", "--game", game, Orb, "-o", out};
        args.insert(args.end(), options.begin(), options.end());
        // Runs in a test share one output path, so the old picture goes first; otherwise a run
        // that wrote nothing would be compared with the picture of the run before.
        std::filesystem::remove(out);
        return RunProgram(QUILLET_PROGRAM, args, cwd);
    }
};

TEST_F(ColourOptionsTest, EachChoiceDrawsPaletteOfMapOfIndexAsTheChooserWould) {
    ASSERT_FALSE(orb.empty());
    const std::vector<std::uint8_t> greys = Data(Greys), shifts = Data(Shifts), pl2 = Data(ActFourPl2);
    // The PL2 cases below copy colours and maps out of this vector by offset, so its size is
    // settled first.
    ASSERT_EQ(pl2.size(), 443175u);
    // map and rgb give the expected picture. Without --map an Index file uses its first map and a
    // PL2 its 32nd (n = 31, at byte 1024 + 256 * 31 = 8960). Where options overlap, --palette
    // replaces the PL2's colours but keeps its map, and --shift replaces its map but keeps its
    // colours.
    const struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::uint8_t> map;
        Rgb rgb;
    } cases[] = {
        {"act 1 by default", {}, Identity(), Act(1)},
        {"another act", {"--palette", "act2"}, Identity(), Act(2)},
        {"a pal.dat by its game path, slashes as well", {"--palette", "data/global/palette/act5/pal.dat"}, Identity(),
         Act(5)},
        {"an Index map, counted from 1", {"--index", Greys, "--map", "4"}, MapOf(greys, 0, 3), Act(1)},
        {"an Index file's first map", {"--index", Greys}, MapOf(greys, 0, 0), Act(1)},
        {"a Shift map", {"--shift", Shifts, "--map", "3"}, MapOf(shifts, 0, 2), Act(1)},
        {"a PL2: its colours and map 32", {"--pl2", ActFourPl2}, MapOf(pl2, 1024, 31), FromPl2(pl2)},
        {"a PL2 map", {"--pl2", ActFourPl2, "--map", "40"}, MapOf(pl2, 1024, 39), FromPl2(pl2)},
        {"a pal.dat over the PL2's colours", {"--palette", "act2", "--pl2", ActFourPl2, "--map", "2"},
         MapOf(pl2, 1024, 1), Act(2)},
        {"a Shift map over the PL2's", {"--pl2", ActFourPl2, "--shift", Shifts, "--map", "5"}, MapOf(shifts, 0, 4),
         FromPl2(pl2)},
    };
    for (const Case& c : cases) {
        const test::ProgramResult r = Render(c.options);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(ReadText(out), ExpectedPpm(orb, c.map, c.rgb)) << c.what;
    }
}

TEST_F(ColourOptionsTest, LocalFilesAndTheModFolder) {
    // A local sprite with a local palette and a local colour map, as before.
    const std::string sprite = scratch.path("orb.dc6"), palette = scratch.path("pal.dat"), maps = scratch.path("m.dat");
    WriteBytes(sprite, orb);
    WriteBytes(palette, Data("data\\global\\palette\\act3\\pal.dat"));
    std::vector<std::uint8_t> reversed(512);
    // Each 256-byte map turns the indices round: bytes 1 and 257 are both 254.
    for (int i = 0; i < 512; ++i) reversed[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i % 256);
    WriteBytes(maps, reversed);
    auto r = RunProgram(QUILLET_PROGRAM, {"dc6", "render", sprite, "--palette", palette, "--index", maps, "--map", "2",
                                          "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(out), ExpectedPpm(orb, MapOf(reversed, 0, 1), Act(3)));
    // Without a palette a local file has none to draw with.
    r = RunProgram(QUILLET_PROGRAM, {"dc6", "render", sprite, "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("needs --palette"), std::string::npos) << r.err;

    // --local reads the mod folder's recoloured orb first.
    const std::vector<std::uint8_t> modOrb = [] {
        std::FILE* f = std::fopen(Demo().path("mod/data/global/chars/demo/demoorb.dc6").c_str(), "rb");
        std::vector<std::uint8_t> b;
        if (!f) return b;
        for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
        return b;
    }();
    ASSERT_FALSE(modOrb.empty());
    // If the two sprites were equal, the next comparisons could not tell which source was read.
    ASSERT_NE(modOrb, orb);
    // The program is started in the mod folder, because --local looks in the working directory.
    // The run after it, from the same folder without --local, must still draw the archive's orb.
    r = Render({"--local"}, Demo().path("mod"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(out), ExpectedPpm(modOrb, Identity(), Act(1)));
    r = Render({}, Demo().path("mod"));
    EXPECT_EQ(ReadText(out), ExpectedPpm(orb, Identity(), Act(1)));

    // The default game folder is the desktop program's: QUILLET_GAME_DIR.
    r = RunProgram("/usr/bin/env", {"QUILLET_GAME_DIR=" + game, QUILLET_PROGRAM, "dc6", "info", "--game", Orb});
    // env sets the variable for this one run. --game stands there without a folder, and Orb after
    // it is taken as the file name.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("nDirections:"), std::string::npos);
}

TEST_F(ColourOptionsTest, BadChoicesAreReportedWithTheirExitStatus) {
    const std::string odd = scratch.path("odd.dat"), shortPl2 = scratch.path("short.pl2");
    // 300 bytes are one whole map and 44 more. The 1100 bytes of the short PL2 cover 1024 bytes of
    // colours and leave 76, less than one map.
    WriteBytes(odd, std::vector<std::uint8_t>(300, 7));
    WriteBytes(shortPl2, std::vector<std::uint8_t>(1100, 7));
    const std::string shortMap = scratch.path("short.dat"), folder = scratch.path("folder.dat"),
                      pipe = scratch.path("pipe.pl2");
    WriteBytes(shortMap, std::vector<std::uint8_t>(10, 7));
    std::filesystem::create_directories(folder);
    // Nothing ever writes to it: reading it would wait for ever.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Status 2 marks a wrong option or an unusable input, status 1 a name found nowhere. message
    // is looked for inside the error output and need not be the whole of it.
    const struct Case {
        std::vector<std::string> options;
        int status;
        std::string message;
    } cases[] = {
        {{"--map", "2"}, 2, "--map follows --index, --shift or --pl2"},
        {{"--index", Greys, "--map", "0"}, 2, "--map needs a map number from 1"},
        {{"--index", Greys, "--map", "22"}, 2, "--map 22: data\\global\\items\\palette\\grey.dat has 21 maps"},
        {{"--index", Greys, "--shift", Shifts}, 2, "--index and --shift exclude each other"},
        {{"--palette", "data\\global\\palette\\act9\\pal.dat"}, 1, "no such local file, and not in the archives"},
        {{"--pl2", shortPl2}, 2, shortPl2 + ": too short for a PL2 palette: 1100 bytes"},
        {{"--shift", shortMap}, 2, shortMap + ": too short for a colour map: 10 bytes"},
        // There, but no file: a wrong input, not a name that is missing.
        {{"--palette", "/dev/null"}, 2, "/dev/null is not a regular file, so it holds no colours"},
        {{"--index", folder}, 2, folder + " is not a regular file"},
        {{"--pl2", pipe}, 2, pipe + " is not a regular file"},
        {{"--palette", scratch.path("none.dat")}, 1, "none.dat: no such local file, and not in the archives"},
        {{"--local"}, 0, ""},
    };
    for (const Case& c : cases) {
        const test::ProgramResult r = Render(c.options);
        EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A colour map with bytes after its last whole map is used, and said so.
    auto r = Render({"--index", odd});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("not a whole number of 256-byte colour maps: 300 bytes; its last 44 bytes are left out"),
              std::string::npos)
        << r.err;
    // odd.dat is all sevens, so its first map sends each drawn index to 7, while undrawn pixels
    // keep the colour of index 0.
    std::vector<std::uint8_t> sevens(256, 7);
    EXPECT_EQ(ReadText(out), ExpectedPpm(orb, sevens, Act(1)));

    // Names the game does not hold, and folders that are no game.
    r = RunProgram(QUILLET_PROGRAM, {"dc6", "info", "--game", game, "data\\none.dc6"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillet dc6: data\\none.dc6: not found in the game's archives\n");
    // The scratch folder exists but holds no game archives, which counts as a wrong input (2) and
    // not as a missing name (1).
    r = RunProgram(QUILLET_PROGRAM, {"dc6", "info", "--game=" + scratch.path(), Orb});
    EXPECT_EQ(r.status, 2);
    // --local adds to a game source and does not stand alone: without --game the command line is
    // refused.
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dc6", "info", "--local", Orb}).status, 2);
}

}  // namespace
}  // namespace kq
