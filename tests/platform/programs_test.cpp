// Profile files as the tools list reads them, and starting programs: found
// on the search path or by path, failures to start told at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/ini_file.h"
#include "platform/programs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

TEST(IniFileTest, SectionsAndKeysAreCaseBlindAndTheFirstOfRepeatsCounts) {
    const IniFile ini = IniFile::Parse(
        "; a comment\r\n"
        "# another\n"
        "[ Tools ]\n"
        "  Hex editor =  ghex  \n"
        "Quoted = \"/opt/my tools/edit\"\n"
        "hex EDITOR = second\n"
        "no equals sign here\n"
        "= no key\n"
        "[tools]\n"
        "Later = more\n"
        "[Other]\n"
        "Empty =\n");
    EXPECT_EQ(ini.KeyNames("TOOLS"), (std::vector<std::string>{"Hex editor", "Quoted", "Later"}));
    EXPECT_EQ(ini.Value("tools", "HEX editor"), "ghex");
    EXPECT_EQ(ini.Value("Tools", "quoted"), "/opt/my tools/edit");
    EXPECT_EQ(ini.Value("other", "empty"), "");
    EXPECT_EQ(ini.Value("other", "missing"), std::nullopt);
    EXPECT_EQ(ini.Value("none", "Hex editor"), std::nullopt);
    EXPECT_TRUE(ini.KeyNames("none").empty());
    // Lines before any section belong to none.
    EXPECT_TRUE(IniFile::Parse("a = b\n").KeyNames("").empty());
}

TEST(ProgramsTest, ProgramsAreFoundOnThePathOrByPathAndOnlyWhenExecutable) {
    test::TempDir dir;
    test::WriteFile(dir.path("bin/tool"), std::string_view("#!/bin/sh\n"));
    test::WriteFile(dir.path("bin/plain"), std::string_view("not a program"));
    ::chmod(dir.path("bin/tool").c_str(), 0755);
    test::ScopedEnv path("PATH", "/nonexistent:" + dir.path("bin"));
    EXPECT_EQ(FindProgram("tool"), dir.path("bin/tool"));
    EXPECT_EQ(FindProgram("plain"), std::nullopt);
    EXPECT_EQ(FindProgram("missing"), std::nullopt);
    EXPECT_EQ(FindProgram(dir.path("bin/tool")), dir.path("bin/tool"));
    EXPECT_EQ(FindProgram(dir.path("bin")), std::nullopt);  // a folder is no program
    EXPECT_EQ(FindProgram(""), std::nullopt);
}

TEST(ProgramsTest, AStartThatCannotHappenIsToldAtOnce) {
    test::TempDir dir;
    const LaunchResult missing = StartProgram({dir.path("nothing-here"), {}, {}, {}});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error, 0);
    const LaunchResult badFolder = StartProgram({"/bin/true", {}, dir.path("no/such/folder"), {}});
    EXPECT_FALSE(badFolder.started);
    EXPECT_TRUE(StartProgram({"/bin/true", {}, dir.path(), {}}).started);
    // Opening something that does not exist is refused before any handler runs.
    EXPECT_EQ(OpenWithDesktop(dir.path("absent.htm")), DesktopOpen::Missing);
    EXPECT_EQ(DesktopOpenProblem(DesktopOpen::Missing, "x"), "");
    EXPECT_EQ(DesktopOpenProblem(DesktopOpen::NoOpener, "/a/b c.htm"), "cannot open /a/b c.htm : xdg-open is not installed");
}

}  // namespace
}  // namespace kq
