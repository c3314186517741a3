// quillet find over the demo's archives, another archive and a mod folder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(QuilletFind, NamesFromEverySourceAreFoundOnceWithTheirSource) {
    test::TempDir dir;
    const std::string other = dir.path("other.mpq");
    ASSERT_TRUE(test::MakeStormArchive(other, {{"data\\global\\excel\\Armor.txt", {'x'}},
                                               {"data\\other\\only.dc6", {'y'}}}));
    // A mod folder with a lower-case copy of an archive table and a file of its own.
    test::WriteFile(dir.path("mod/data/global/excel/armor.txt"), std::string_view("a\r\n"));
    test::WriteFile(dir.path("mod/data/local/mine.txt"), std::string_view("b\r\n"));

    auto r = RunProgram(QUILLET_PROGRAM, {"find", "ARMOR.TXT", "--game", Demo().path("game"), "--local", other},
                        dir.path("mod"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    // The archive's own spelling with its source, then the mod folder's.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "data\\global\\excel\\Armor.txt\t" + other), lines.end()) << r.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "data\\global\\excel\\armor.txt\tmod folder"), lines.end()) << r.out;
    for (const std::string& line : lines) EXPECT_NE(line.find('\t'), std::string::npos) << line;

    auto wild = RunProgram(QUILLET_PROGRAM, {"find", "data/*/m?ne.*", "--local"}, dir.path("mod"));
    ASSERT_EQ(wild.status, 0) << wild.err;
    EXPECT_EQ(Lines(wild.out), std::vector<std::string>{"data\\local\\mine.txt\tmod folder"});

    // The demo's game archives: every name found is listed under the archive that holds it.
    auto game = RunProgram(QUILLET_PROGRAM, {"find", ".dc6", "--game", Demo().path("game")});
    ASSERT_EQ(game.status, 0) << game.err;
    for (const std::string& line : Lines(game.out)) {
        const std::string name = line.substr(0, line.find('\t'));
        const std::string archive = line.substr(line.find('\t') + 1);
        EXPECT_TRUE(test::StormReadFile(Demo().path("game/") + archive, name)) << line;
    }
    EXPECT_GT(Lines(game.out).size(), 3u);
}

TEST(QuilletFind, APatternMatchingNothingSaysSo) {
    auto r = RunProgram(QUILLET_PROGRAM, {"find", "no-such-name", "--game", Demo().path("game")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillet find: no-such-name: not found in the sources searched\n");
    EXPECT_EQ(RunProgram(QUILLET_PROGRAM, {"find", "x"}).status, 2);
}

}  // namespace
}  // namespace kq
