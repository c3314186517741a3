// quillet dcc, run for real: the headers of the demo's DCC animation, frames
// of a DCC encoded here drawn through a palette written here, and damaged
// files reported instead of drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dcc_builder.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::DccPicture;
using test::RunProgram;

using test::Demo;

// The search resumes one character after a match begins, so overlapping matches count too: "aa"
// occurs twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(QuilletDcc, InfoPrintsTheDemoGhostsHeaders) {
    const std::string archive = Demo().path("game/d2char.mpq");
    const std::string sprite = "data\\global\\monsters\\demo\\demoghost.dcc";
    auto bytes = test::StormReadFile(archive, sprite);
    ASSERT_TRUE(bytes && bytes->size() > 15);
    // directions at byte 2, frames_per_dir little-endian at byte 3.
    const int directions = (*bytes)[2];
    const int frames = (*bytes)[3] | ((*bytes)[4] << 8);
    // Settled here because the literal lines and the counts below are written for 8 directions of
    // 6 frames.
    ASSERT_EQ(directions, 8);
    ASSERT_EQ(frames, 6);

    auto info = RunProgram(QUILLET_PROGRAM, {"dcc", "info", archive, sprite});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, "");
    for (const char* line : {"file_signature\t= 116\n", "version\t= 6\n", "directions\t= 8\n", "frames_per_dir\t= 6\n",
                             "tag\t\t= ", "coded_size\t= ", "direction 7 offset\t= "})
        EXPECT_EQ(Count(info.out, line), 1u) << line;
    // These are printed once for a direction, hence 8 times; the frame fields after them come once
    // for a frame, 8 * 6 = 48 times.
    for (const char* field : {"outsize_coded\t\t= ", "compression_flag\t= ", "variable0_bits\t\t= ", "width_bits\t\t= ",
                              "height_bits\t\t= ", "xoffset_bits\t\t= ", "yoffset_bits\t\t= ",
                              "optional_data_bits\t= ", "coded_bytes_bits\t= ", "   box \t\t= "})
        EXPECT_EQ(Count(info.out, field), 8u) << field;
    // The leading newline ties a field to the start of its line, so the same words further along a
    // line are not counted.
    for (const char* field : {"\nvariable0 = ", "\nwidth = ", "\nheight = ", "\nxoffset = ", "\nyoffset = ",
                              "\noptional_data = ", "\ncoded_bytes = ", "\nframe_top_down = ", "\nbox = ("})
        EXPECT_EQ(Count(info.out, field), 8u * 6u) << field;
    // The first direction starts right after the header's offsets.
    EXPECT_EQ(Count(info.out, "direction 0 offset\t= 47\n"), 1u);
    // 47 is the 15-byte file header plus one 4-byte offset for each of the 8 directions.
    EXPECT_EQ(Count(info.out, "\nDirection 0 at offset 47:\n"), 1u);
}

struct Encoded {
    // Comes first because the paths below are built from it.
    test::TempDir dir;
    std::string sprite = dir.path("sprite.dcc");
    std::string palette = dir.path("pal.dat");
    std::string out = dir.path("frame.ppm");
    std::vector<std::uint8_t> pal;
};

// Palette entries blue, green, red, all different.
void WritePalette(Encoded& e) {
    // The conversion wraps modulo 256: entry 100 is blue 100, green 301 - 256 = 45, red 155.
    for (int i = 0; i < 256; ++i)
        e.pal.insert(e.pal.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3 + 1),
                                   static_cast<std::uint8_t>(255 - i)});
    test::WriteFile(e.palette, e.pal);
}

// What the picture looks like through the palette: a P6 header and red,
// green, blue a pixel; '.' takes index 0's colour.
std::string ExpectedPpm(const std::vector<std::string>& rows, const std::vector<std::uint8_t>& pal) {
    // The width is taken from the first row, so there must be one and the others must be as long.
    std::string ppm = "P6\n" + std::to_string(rows[0].size()) + " " + std::to_string(rows.size()) + "\n255\n";
    for (const std::string& row : rows)
        for (char c : row) {
            const int i = test::PaletteIndexOf(c);
            ppm += {static_cast<char>(pal[3 * i + 2]), static_cast<char>(pal[3 * i + 1]), static_cast<char>(pal[3 * i])};
        }
    return ppm;
}

// One direction of three frames; the second spans two rows of cells.
const std::vector<DccPicture> ThreeFrames = {
    {{"..3.", ".33."}, 0, 3, {}},
    {{"a..b", ".ab.", "b..a", "abab", "..c.", "cc.."}, -2, 1, {}},
    {{"1234", "4321"}, 0, 0, {}},
};

// Eight directions, so that file directions and angle slots differ; each
// frame of each direction its own picture.
std::vector<std::vector<DccPicture>> EightDirections() {
    std::vector<std::vector<DccPicture>> directions;
    for (int d = 0; d < 8; ++d) {
        // Direction d is drawn with the digit d + 1, so a frame taken from the wrong direction
        // shows another colour: direction 5 starts with "66" over ".6".
        const std::string c(1, static_cast<char>('1' + d));
        directions.push_back({{{c + c, "." + c}, d, 0, {}}, {{c}, -d, 2, {}}, {{"a" + c + ".b"}, 0, 0, {}}});
    }
    // Puts a larger picture, six rows high, in a slot that the render test asks for.
    directions[5][1] = ThreeFrames[1];
    return directions;
}

TEST(QuilletDcc, RenderDrawsTheChosenFrameOfTheChosenFileDirection) {
    Encoded e;
    WritePalette(e);
    const std::vector<std::vector<DccPicture>> directions = EightDirections();
    test::WriteFile(e.sprite, test::BuildDcc(directions));

    struct Case {
        int direction, frame;
    };
    for (const Case c : {Case{5, 1}, Case{0, 0}, Case{1, 2}, Case{4, 0}, Case{7, 1}}) {
        // A picture left from the round before would hide a run that wrote nothing.
        std::filesystem::remove(e.out);
        auto r = RunProgram(QUILLET_PROGRAM, {"dcc", "render", e.sprite, "--direction", std::to_string(c.direction),
                                              "--frame", std::to_string(c.frame), "--palette", e.palette, "-o", e.out});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The expected picture has the frame's own size, and its offsets add no margin: frame 0 of
        // direction 4 lies at x 4, yet the picture is just its 2 x 2 pixels.
        EXPECT_EQ(test::ReadFileText(e.out), ExpectedPpm(directions[c.direction][c.frame].rows, e.pal))
            << "direction " << c.direction << " frame " << c.frame;
    }

    // Directions run from 0 to 7, so 8 is the first that does not exist; with no --frame the
    // message names frame 0.
    auto beyond = RunProgram(QUILLET_PROGRAM, {"dcc", "render", e.sprite, "--direction", "8", "--palette", e.palette,
                                               "-o", e.out});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_NE(beyond.err.find("there is no direction 8 frame 0"), std::string::npos) << beyond.err;
    // Status 2 answers a command line that does not fit, here render without -o and then info with
    // --frame; status 1 answers a name the archive does not hold.
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dcc", "render", e.sprite, "--palette", e.palette}).status, 2);
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dcc", "info", e.sprite, "--frame", "1"}).status, 2);
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"dcc", "info", Demo().path("game/d2char.mpq"), "data\\none.dcc"}).status, 1);
}

TEST(QuilletDcc, DamagedFilesAreReportedAndDrawNothing) {
    Encoded e;
    WritePalette(e);
    std::vector<std::uint8_t> whole = test::BuildDcc({ThreeFrames});

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int infoStatus;  // a direction cut short still has whole headers
    };
    std::vector<std::uint8_t> cutStreams(whole.begin(), whole.end() - 4);
    // 12 bytes end inside the 15-byte file header, so info fails as well.
    std::vector<std::uint8_t> cutHeader(whole.begin(), whole.begin() + 12);
    std::vector<std::uint8_t> offsetPastEnd = whole;
    // Bytes 15 and 16 are the low half of the first direction's offset; with both at 0xFF it is at
    // least 65535, beyond the end of this small file.
    offsetPastEnd[15] = 0xFF;
    offsetPastEnd[16] = 0xFF;
    for (const Case& c : {Case{"streams cut short", cutStreams, 0}, Case{"header cut short", cutHeader, 2},
                          Case{"direction past the end", offsetPastEnd, 2}}) {
        test::WriteFile(e.sprite, c.bytes);
        std::filesystem::remove(e.out);
        auto render = RunProgram(QUILLET_PROGRAM, {"dcc", "render", e.sprite, "--frame", "1", "--palette", e.palette,
                                                   "-o", e.out});
        EXPECT_EQ(render.status, 2) << c.what;
        // rfind with position 0 can match at the start only, so this checks a prefix and leaves
        // the wording after it open.
        EXPECT_EQ(render.err.rfind("quillet dcc: " + e.sprite + ": damaged DCC file: ", 0), 0u)
            << c.what << ": " << render.err;
        // A single newline means the damage is reported once, on one line.
        EXPECT_EQ(std::count(render.err.begin(), render.err.end(), '\n'), 1) << c.what << ": " << render.err;
        EXPECT_FALSE(std::filesystem::exists(e.out)) << c.what;
        auto info = RunProgram(QUILLET_PROGRAM, {"dcc", "info", e.sprite});
        EXPECT_EQ(info.status, c.infoStatus) << c.what << ": " << info.err;
    }
}

}  // namespace
}  // namespace kq
