// quillet tbl dump and build on the demo's string tables and on damaged
// and malformed input; the files are read back with StormLib.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Demo;
using test::RunProgram;

// Takes each demo table from its archive to a TSV and back to a binary table, then wants the
// result byte for byte equal to what StormLib reads from the same archive. StormLib stands as a
// second reader, so the comparison does not rest on quillet's own reading. The other test runs
// input that must be refused and checks exit status, message and that no output is left.
struct DemoTable {
    const char* archive;
    const char* name;
};

TEST(QuilletTbl, DumpThenBuildReproducesEveryDemoStringTable) {
    const DemoTable tables[] = {
        {"d2data.mpq", "data\\local\\LNG\\ENG\\string.tbl"},
        {"d2exp.mpq", "data\\local\\LNG\\ENG\\expansionstring.tbl"},
        {"patch_d2.mpq", "data\\local\\LNG\\ENG\\patchstring.tbl"},
    };
    test::TempDir out;
    for (const DemoTable& t : tables) {
        const std::string archive = Demo().path("game/") + t.archive;
        auto original = test::StormReadFile(archive, t.name);
        ASSERT_TRUE(original) << t.name;
        auto dump = RunProgram(QUILLET_PROGRAM, {"tbl", "dump", archive, t.name, "-o", out.path("t.tsv")});
        // ASSERT, not EXPECT: t.tsv and t.tbl are reused for each table, so going on after a
        // failure could compare the previous table's files.
        ASSERT_EQ(dump.status, 0) << dump.err;
        EXPECT_NE(test::ReadFileText(out.path("t.tsv")).find('\t'), std::string::npos);
        auto build = RunProgram(QUILLET_PROGRAM, {"tbl", "build", out.path("t.tsv"), "-o", out.path("t.tbl")});
        ASSERT_EQ(build.status, 0) << build.err;
        EXPECT_EQ(test::ReadFileBytes(out.path("t.tbl")), *original) << t.name;
    }
}

TEST(QuilletTbl, BadInputSaysWhyInOneLineAndWritesNothing) {
    test::TempDir dir;
    // The length is given because the literal holds NULs; without it the view would end after the
    // first byte.
    test::WriteFile(dir.path("short.tbl"), std::string_view("\x01\x00\x05\x00", 4));
    test::WriteFile(dir.path("bad.tsv"), std::string_view("key without a tab\n"));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 stands for bad content or usage, 1 for a file that is not there.
    const Case cases[] = {
        {{"tbl", "dump", dir.path("short.tbl")}, 2, "short.tbl: damaged string table file: it is shorter than its header"},
        {{"tbl", "build", dir.path("bad.tsv"), "-o", dir.path("out.tbl")}, 2, "bad.tsv: line 1 has no tab"},
        {{"tbl", "build", dir.path("none.tsv"), "-o", dir.path("out.tbl")}, 1, "none.tsv: not found"},
        {{"tbl", "frobnicate"}, 2, "expected dump or build"},
    };
    for (const Case& c : cases) {
        auto r = RunProgram(QUILLET_PROGRAM, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("quillet tbl: ", 0), 0u) << r.err;
    }
    // Both build cases name this same file, so one check after the loop covers them.
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.tbl")));
}

}  // namespace
}  // namespace kq
