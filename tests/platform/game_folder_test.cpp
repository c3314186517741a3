/*
 * Looks for the installed game the way the program does on a system with Wine. FindGameFolder
 * takes the folder from an environment variable if it is set and not empty. Otherwise it reads
 * InstallPath from user.reg in the Wine prefix and passes the value through MapWindowsPath, which
 * turns a drive path into a path below dosdevices. The fixture builds a prefix with a linked drive
 * and controls the variables, so the machine's own settings do not decide the result.
 */
#include "platform/game_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::TempDir;
using test::WriteFile;

// Sets or clears one environment variable and puts the old value back.
class ScopedEnvironment {
public:
    // Copies the old value into a string first, since the pointer from getenv may stop being valid
    // after setenv. The name itself is kept as a pointer and must outlive the object; the tests
    // pass literals. No value means the variable is removed.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = ::getenv(name)) previous_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// Inserts the path unchanged, so callers double its backslashes as the registry file does. In C++
// source that makes four for each one in the real path.
std::string UserReg(std::string_view installPathAsWritten) {
    return "WINE REGISTRY Version 2\r\n"
           "[Software\\\\Blizzard Entertainment\\\\Diablo II] 1608154226\r\n"
           "#time=1d6d4d0d7c3f3a2\r\n"
           "\"InstallPath\"=\"" +
           std::string(installPathAsWritten) + "\"\r\n";
}

// A Wine prefix whose drive C: is a folder of its own, linked the way Wine
// links it, holding the game under a differently cased folder name.
class WinePrefixFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(prefix.path("dosdevices").c_str(), 0777), 0);
        // The link has the lower-case name c:, which is why a path that begins with C: must have
        // its letter lowered.
        ASSERT_EQ(::symlink(drive.path().c_str(), prefix.path("dosdevices/c:").c_str()), 0);
        WriteFile(drive.path("program files (x86)/DIABLO II/d2data.mpq"), "mpq");
    }

    // Order matters: winePrefix reads prefix.path() in its initialiser, so prefix has to be
    // constructed before it.
    TempDir prefix;
    TempDir drive;
    ScopedEnvironment gameDir{"QUILLET_GAME_DIR", std::nullopt};
    ScopedEnvironment winePrefix{"WINEPREFIX", prefix.path()};
};

TEST_F(WinePrefixFixture, MapsADrivePathThroughDosdevices) {
    std::string c = prefix.path("dosdevices/c:");
    EXPECT_EQ(MapWindowsPath("C:\\Program Files (x86)\\Diablo II\\", prefix.path()),
              c + "/program files (x86)/DIABLO II/");
    // Adding a slash to the prefix must not double it in the result. Whether the Windows path ends
    // in a separator carries over.
    EXPECT_EQ(MapWindowsPath("c:\\PROGRAM FILES (X86)\\diablo ii", prefix.path() + "/"),
              c + "/program files (x86)/DIABLO II");
    // What does not exist keeps its spelling; opening it fails later.
    EXPECT_EQ(MapWindowsPath("C:\\Program Files (x86)\\Missing\\Game", prefix.path()),
              c + "/program files (x86)/Missing/Game");
    // There is no link for D:, yet the path is still formed, with its letter lowered.
    EXPECT_EQ(MapWindowsPath("D:\\Games", prefix.path()), prefix.path("dosdevices/d:/Games"));
    EXPECT_EQ(MapWindowsPath("C:\\", prefix.path()), c + "/");
    // Network paths, relative paths, a digit in place of the drive letter and empty text have no
    // drive to map, so there is no result.
    EXPECT_EQ(MapWindowsPath("\\\\server\\share\\Game", prefix.path()), std::nullopt);
    EXPECT_EQ(MapWindowsPath("Games\\Diablo II", prefix.path()), std::nullopt);
    EXPECT_EQ(MapWindowsPath("1:\\Games", prefix.path()), std::nullopt);
    EXPECT_EQ(MapWindowsPath("", prefix.path()), std::nullopt);
}

TEST_F(WinePrefixFixture, FindsTheInstallPathInUserReg) {
    // The stored value ends in a backslash, but the folder returned has no trailing slash, so
    // callers can append a slash and a name.
    WriteFile(prefix.path("user.reg"), UserReg("C:\\\\Program Files (x86)\\\\Diablo II\\\\"));
    std::optional<std::string> folder = FindGameFolder();
    EXPECT_EQ(folder, prefix.path("dosdevices/c:/program files (x86)/DIABLO II"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(std::filesystem::exists(*folder + "/d2data.mpq"));
}

TEST_F(WinePrefixFixture, GameDirVariableWinsWhenNotEmpty) {
    WriteFile(prefix.path("user.reg"), UserReg("C:\\\\Program Files (x86)\\\\Diablo II"));
    {
        // Trailing slashes are trimmed, both of them here, but the root folder in the next case
        // must keep its only one.
        ScopedEnvironment direct("QUILLET_GAME_DIR", "/opt/games/d2//");
        EXPECT_EQ(FindGameFolder(), "/opt/games/d2");
    }
    {
        ScopedEnvironment direct("QUILLET_GAME_DIR", "/");
        EXPECT_EQ(FindGameFolder(), "/");
    }
    // An empty variable counts as not set, so the search goes on to the registry.
    ScopedEnvironment empty("QUILLET_GAME_DIR", "");
    EXPECT_EQ(FindGameFolder(), prefix.path("dosdevices/c:/program files (x86)/DIABLO II"));
}

TEST_F(WinePrefixFixture, NoFolderWithoutAUsableValue) {
    EXPECT_EQ(FindGameFolder(), std::nullopt);  // no user.reg at all
    // The value has the right name but sits under another key, so it must not be taken.
    WriteFile(prefix.path("user.reg"), "WINE REGISTRY Version 2\n[Software\\\\Wine]\n\"InstallPath\"=\"C:\\\\x\"\n");
    EXPECT_EQ(FindGameFolder(), std::nullopt);
    // Eight backslashes here are four in the file and two once the registry escaping is undone: a
    // network path, which cannot be mapped.
    WriteFile(prefix.path("user.reg"), UserReg("\\\\\\\\server\\\\share"));
    EXPECT_EQ(FindGameFolder(), std::nullopt);
}

TEST_F(WinePrefixFixture, DefaultPrefixIsDotWineInHome) {
    TempDir home;
    ASSERT_EQ(::mkdir(home.path(".wine").c_str(), 0777), 0);
    WriteFile(home.path(".wine/user.reg"), UserReg("C:\\\\Games\\\\D2\\\\"));
    // Hides the fixture's WINEPREFIX so that HOME decides. Both variables are restored in reverse
    // order at the end of the test.
    ScopedEnvironment noPrefix("WINEPREFIX", std::nullopt);
    ScopedEnvironment homeDir("HOME", home.path());
    // This prefix has no dosdevices folder, so the remaining components keep the spelling from the
    // registry.
    EXPECT_EQ(FindGameFolder(), home.path(".wine/dosdevices/c:/Games/D2"));
}

}  // namespace
}  // namespace kq
