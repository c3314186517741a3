/*
 * Covers the way from a path inside the game's archives to a file on disk. CheckGamePath
 * classifies a path as usable or names the reason for refusing it, and DescribeUnsafeGamePath
 * turns that reason into a message. Accepted paths get forward slashes from GamePathToRelative and
 * are then matched against a base folder without regard to case: ResolveExisting demands that
 * every component exists, while ResolveForWriting keeps the given spelling from the first missing
 * one onwards.
 */
#include "platform/game_paths.h"

#include <gtest/gtest.h>

#include <string_view>

#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using namespace std::string_view_literals;
using test::TempDir;
using test::WriteFile;

// The path is a view so that it can hold a NUL in the middle; the views point at literals, which
// outlive the test.
struct PathCase {
    std::string_view path;
    GamePathProblem expected;
};

TEST(GamePathCheck, RefusesOnlyPathsThatLeaveTheFolder) {
    // Both separators split components, even mixed in one path. Two dots count only as a whole
    // component, so x.. and ... pass, and a colon matters only after a single letter at the very
    // start, so data\1:x passes. The last case holds a NUL right after two dots and has to be
    // reported as a NUL. The sv suffix matters there: a plain literal would end at the NUL and
    // test a shorter path.
    const PathCase cases[] = {
        {"data\\global\\excel\\lvlprest.txt", GamePathProblem::None},
        {"data/global/excel/lvlprest.txt", GamePathProblem::None},
        {"(listfile)", GamePathProblem::None},
        {"data\\", GamePathProblem::None},
        {"data\\.\\x.dc6", GamePathProblem::None},
        {"..name\\x..\\...\\y..z", GamePathProblem::None},
        {"data\\1:x", GamePathProblem::None},
        {"", GamePathProblem::Empty},
        {"\\data\\x", GamePathProblem::Absolute},
        {"/etc/passwd", GamePathProblem::Absolute},
        {"\\\\server\\share\\x", GamePathProblem::Absolute},
        {"c:", GamePathProblem::DriveLetter},
        {"C:\\Windows\\x", GamePathProblem::DriveLetter},
        {"z:x", GamePathProblem::DriveLetter},
        {"..", GamePathProblem::ParentComponent},
        {"..\\x", GamePathProblem::ParentComponent},
        {"../x", GamePathProblem::ParentComponent},
        {"data\\..\\..\\x", GamePathProblem::ParentComponent},
        {"data/sub\\../x", GamePathProblem::ParentComponent},
        {"data\\..", GamePathProblem::ParentComponent},
        {"data\\..\\", GamePathProblem::ParentComponent},
        {"x\0"sv, GamePathProblem::EmbeddedNul},
        {"data\\..\0\\x"sv, GamePathProblem::EmbeddedNul},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(CheckGamePath(c.path), c.expected) << "path: " << std::string(c.path);
    }
}

TEST(GamePathCheck, RefusalMessageNamesThePathAndTheReason) {
    struct MessageCase {
        std::string_view path;
        GamePathProblem problem;
        std::string_view shownPath;
        std::string_view reason;
    };
    // The NUL must appear in the message as the two characters \0, so the shown path differs from
    // the real one in the last case.
    const MessageCase cases[] = {
        {"..\\x", GamePathProblem::ParentComponent, "..\\x", "\"..\" component"},
        {"\\data\\x", GamePathProblem::Absolute, "\\data\\x", "absolute path"},
        {"C:\\x", GamePathProblem::DriveLetter, "C:\\x", "drive letter"},
        {"a\0..\\b"sv, GamePathProblem::EmbeddedNul, "a\\0..\\b", "NUL"},
    };
    for (const MessageCase& c : cases) {
        std::string message = DescribeUnsafeGamePath(c.path, c.problem);
        EXPECT_NE(message.find(c.shownPath), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("local folder"), std::string::npos) << message;
        // A raw NUL would cut the message short wherever it is handled as a C string.
        EXPECT_EQ(message.find('\0'), std::string::npos);
    }
    EXPECT_NE(DescribeUnsafeGamePath("", GamePathProblem::Empty).find("empty"), std::string::npos);
    // A path without a problem gives an empty message, not a general one.
    EXPECT_EQ(DescribeUnsafeGamePath("data\\x", GamePathProblem::None), "");
}

TEST(GamePathCheck, BackslashesBecomeSlashes) {
    EXPECT_EQ(GamePathToRelative("data\\global\\ui\\cursor.dc6"), "data/global/ui/cursor.dc6");
    EXPECT_EQ(GamePathToRelative("(listfile)"), "(listfile)");
}

class LocalLookup : public ::testing::Test {
protected:
    // Needs a file system that distinguishes case, since Palette and palette must exist side by
    // side with different files in them.
    void SetUp() override {
        WriteFile(dir.path("Data/Global/Excel/LvlPrest.txt"), "levels");
        // Two spellings of one folder, as a mod copied between systems may hold.
        WriteFile(dir.path("Palette/act1.dat"), "upper");
        WriteFile(dir.path("palette/act1.dat"), "lower");
    }
    TempDir dir;
};

TEST_F(LocalLookup, MatchesComponentsWithoutRegardToCase) {
    // The expected result has the spelling found on disk, whichever way the request was written.
    std::string expected = dir.path("Data/Global/Excel/LvlPrest.txt");
    EXPECT_EQ(ResolveExisting(dir.path(), "data/global/excel/lvlprest.txt"), expected);
    EXPECT_EQ(ResolveExisting(dir.path(), "DATA/GLOBAL/EXCEL/LVLPREST.TXT"), expected);
    EXPECT_EQ(ResolveExisting(dir.path(), "Data/Global/Excel/LvlPrest.txt"), expected);
    // A folder is a valid result too; the path need not end at a file.
    EXPECT_EQ(ResolveExisting(dir.path(), "data/global"), dir.path("Data/Global"));
}

TEST_F(LocalLookup, PrefersTheExactSpellingThenTheFirstInSortedOrder) {
    EXPECT_EQ(ResolveExisting(dir.path(), "palette/act1.dat"), dir.path("palette/act1.dat"));
    // Matching goes component by component: the folder is an exact match and is taken as it is,
    // and only the file name needs the comparison without case.
    EXPECT_EQ(ResolveExisting(dir.path(), "Palette/ACT1.DAT"), dir.path("Palette/act1.dat"));
    // Neither spelling is exact: "Palette" sorts before "palette".
    EXPECT_EQ(ResolveExisting(dir.path(), "PALETTE/act1.dat"), dir.path("Palette/act1.dat"));
}

TEST_F(LocalLookup, MissingPathsAreNotFound) {
    EXPECT_EQ(ResolveExisting(dir.path(), "data/global/excel/missing.txt"), std::nullopt);
    // The file name exists in another folder, but the missing first component ends the search.
    EXPECT_EQ(ResolveExisting(dir.path(), "missing/lvlprest.txt"), std::nullopt);
    // A file cannot stand for a folder.
    EXPECT_EQ(ResolveExisting(dir.path(), "data/global/excel/lvlprest.txt/x"), std::nullopt);
}

TEST_F(LocalLookup, EmptyBaseMeansTheWorkingDirectory) {
    test::ScopedWorkingDirectory inside(dir.path());
    ASSERT_TRUE(inside.ok());
    // With an empty base the result stays relative and gets no leading slash, which would turn it
    // into an absolute path.
    EXPECT_EQ(ResolveExisting("", "data/global/excel/lvlprest.txt"), "Data/Global/Excel/LvlPrest.txt");
    // Data is found on disk and takes that spelling; new does not exist, so it and what follows
    // stay as written.
    EXPECT_EQ(ResolveForWriting("", "DATA/new/x.txt"), "Data/new/x.txt");
}

TEST_F(LocalLookup, WritingKeepsTheSpellingFoundOnDisk) {
    EXPECT_EQ(ResolveForWriting(dir.path(), "data/global/excel/lvlprest.txt"),
              dir.path("Data/Global/Excel/LvlPrest.txt"));
    // The first two components exist and take their spelling from disk. There is no ui folder
    // below them, so ui/New.dc6 keeps its capital letter as given.
    EXPECT_EQ(ResolveForWriting(dir.path(), "DATA/GLOBAL/ui/New.dc6"), dir.path("Data/Global/ui/New.dc6"));
    // Below a missing component nothing is looked up, even where the disk
    // holds a similar name elsewhere.
    EXPECT_EQ(ResolveForWriting(dir.path(), "data/new/global/x"), dir.path("Data/new/global/x"));
    // When even the first component is missing, the whole path is joined to the base unchanged.
    EXPECT_EQ(ResolveForWriting(dir.path(), "fresh/file.txt"), dir.path("fresh/file.txt"));
}

}  // namespace
}  // namespace kq
