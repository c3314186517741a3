// quillet diff on a mod folder built in the test: added, overriding (and by
// which archive) and the same, with names in mixed letter case.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::RunProgram;
using Bytes = std::vector<std::uint8_t>;

// Returns a copy of the bytes without a closing zero, so an archive file made from "armor" is 5
// bytes long, as is the mod file written from the same text.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// SetUp makes three game archives and a mod folder that between them hold every state the tests
// count. levels.txt differs from the packed copies, ARMOR.TXT and AMNU1HTH.cof equal theirs,
// New.txt is in no archive, and Weapons.txt is in an archive only. That gives 1 added, 1
// overriding, 2 same and 1 untouched; a file added here changes the counts and lists in every test
// below.
class QuilletDiff : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string game = dir_.path("game");
        std::filesystem::create_directories(game);
        // Levels.txt goes into two archives with different text, so the archive named in the
        // output shows which copy the mod's file was compared with.
        ASSERT_TRUE(test::MakeStormArchive(game + "/patch_d2.mpq", {{"data\\global\\excel\\Levels.txt", Text("patched levels"), 0x80000100}}));
        ASSERT_TRUE(test::MakeStormArchive(game + "/d2data.mpq",
                                           {{"data\\global\\excel\\Levels.txt", Text("old levels"), 0x80000100},
                                            {"data\\global\\excel\\Armor.txt", Text("armor"), 0x80000100},
                                            {"data\\global\\excel\\Weapons.txt", Text("weapons"), 0x80000100}}));
        ASSERT_TRUE(test::MakeStormArchive(game + "/d2char.mpq", {{"data\\global\\chars\\am\\cof\\amnu1hth.cof", Text("cof"), 0x80000100}}));
        // Spelled otherwise than in the archives.
        test::WriteFile(dir_.path("mod/Data/Global/EXCEL/levels.txt"), std::string_view("my levels"));
        test::WriteFile(dir_.path("mod/Data/Global/EXCEL/ARMOR.TXT"), std::string_view("armor"));
        test::WriteFile(dir_.path("mod/Data/Global/chars/AM/COF/AMNU1HTH.cof"), std::string_view("cof"));
        test::WriteFile(dir_.path("mod/Data/Global/excel/New.txt"), std::string_view("new"));
        // Lies beside Data, not in it, so it must be missing from the output and from the counts:
        // 1 + 1 + 2 covers only the other four files.
        test::WriteFile(dir_.path("mod/outside-data.txt"), std::string_view("not a game file"));
    }
    std::vector<std::string> Args(std::vector<std::string> extra) {
        std::vector<std::string> args{"diff", "--game", dir_.path("game"), dir_.path("mod")};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    test::TempDir dir_;
};

TEST_F(QuilletDiff, EachFileIsAddedOverridingOrTheSame) {
    const auto r = RunProgram(QUILLET_PROGRAM, Args({}));
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole output is compared, so order and tabs count too. Names sort without regard to
    // case: chars comes before EXCEL, although a plain byte comparison would put the capital E
    // first. An added file has no archive, but its line keeps the tab before the empty field.
    EXPECT_EQ(r.out,
              "same\tData\\Global\\chars\\AM\\COF\\AMNU1HTH.cof\td2char.mpq\n"
              "same\tData\\Global\\EXCEL\\ARMOR.TXT\td2data.mpq\n"
              "overriding\tData\\Global\\EXCEL\\levels.txt\tpatch_d2.mpq\n"
              "added\tData\\Global\\excel\\New.txt\t\n"
              "1 added, 1 overriding, 2 same\n");
}

TEST_F(QuilletDiff, AllListsTheFilesTheModLeavesAloneAndJsonSaysTheSame) {
    const auto all = RunProgram(QUILLET_PROGRAM, Args({"--all"}));
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("untouched\tdata\\global\\excel\\Weapons.txt\td2data.mpq\n"), std::string::npos) << all.out;
    // Levels.txt is the mod's, in both archives: not untouched.
    EXPECT_EQ(all.out.find("untouched\tdata\\global\\excel\\Levels.txt"), std::string::npos) << all.out;
    // The fourth count is part of the summary with --all; without the option the line ends after
    // "2 same".
    EXPECT_NE(all.out.find("1 added, 1 overriding, 2 same, 1 untouched\n"), std::string::npos) << all.out;

    const auto json = RunProgram(QUILLET_PROGRAM, Args({"--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const auto parsed = nlohmann::json::parse(json.out);
    // The entries are picked by position, which relies on the same order as the text output: the
    // two same files at 0 and 1, then levels.txt, then New.txt.
    ASSERT_EQ(parsed["files"].size(), 4u);
    EXPECT_EQ(parsed["files"][2]["state"], "overriding");
    EXPECT_EQ(parsed["files"][2]["archive"], "patch_d2.mpq");
    EXPECT_EQ(parsed["files"][3]["state"], "added");
    EXPECT_TRUE(parsed["files"][3]["archive"].is_null());
    EXPECT_EQ(parsed["summary"]["same"], 2);
}

// --game's DIR is optional: it is taken as DIR when it is a game folder or
// when a mod folder follows it, so a mistyped DIR is said to be one.
TEST_F(QuilletDiff, GameFolderBeforeTheModFolderIsReadAsTheGamesEvenWhenItIsWrong) {
    const std::string missing = dir_.path("no-such-game");
    const auto wrong = RunProgram(QUILLET_PROGRAM, {"diff", "--game", missing, dir_.path("mod")});
    EXPECT_EQ(wrong.status, 2) << wrong.err;
    EXPECT_EQ(wrong.out, "");
    // rfind with position 0 can only match at the start, so this tests for a prefix. The path in
    // it shows that the first name was taken as the game folder.
    EXPECT_EQ(wrong.err.rfind("quillet diff: " + missing + "/d2data.mpq: ", 0), 0u) << wrong.err;
    EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 1) << wrong.err;

    // One name after --game: the game folder when it is one, else the mod folder.
    const auto gameOnly = RunProgram(QUILLET_PROGRAM, {"diff", "--game", dir_.path("game")}, dir_.path("mod"));
    // The mod folder is not among the arguments here, only handed to RunProgram, yet the counts
    // must be those of the first test.
    ASSERT_EQ(gameOnly.status, 0) << gameOnly.err;
    EXPECT_NE(gameOnly.out.find("1 added, 1 overriding, 2 same\n"), std::string::npos) << gameOnly.out;
    const auto modOnly = RunProgram(QUILLET_PROGRAM, {"diff", "--game", dir_.path("mod")});
    EXPECT_EQ(modOnly.status, 2);
    EXPECT_NE(modOnly.err.find("quillet diff: no game folder"), std::string::npos) << modOnly.err;
}

TEST_F(QuilletDiff, PackChangedOnlyLeavesOutWhatIsTheSame) {
    const auto r = RunProgram(QUILLET_PROGRAM, {"pack", dir_.path("mod"), "-o", dir_.path("patch.mpq"), "--changed-only",
                                                "--game", dir_.path("game")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("2 files"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 left out as unchanged"), std::string::npos) << r.out;
    const auto names = test::StormListFiles(dir_.path("patch.mpq"));
    // Compared as a set because the order in the archive does not matter. The names keep the mod
    // folder's spelling, and the archive's own two entries are not part of the "2 files" reported
    // above.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"Data\\Global\\EXCEL\\levels.txt", "Data\\Global\\excel\\New.txt", "(listfile)",
                                     "(attributes)"}));
}

}  // namespace
}  // namespace kq
