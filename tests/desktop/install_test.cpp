// cmake --install into a scratch prefix: both programs, the program's data
// files, and a desktop entry the freedesktop checker accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

// Installs the build tree into a temporary prefix and checks what arrives there. The install must
// succeed first, since the later checks read from that prefix: the files, then the desktop entry,
// and last a run of the installed program itself.
TEST(Install, PutsEveryPieceInPlaceAndTheDesktopEntryIsValid) {
    test::TempDir prefix;
    // env finds cmake on the PATH, and --prefix replaces the prefix the build was configured with.
    const auto installed = test::RunProgram("/usr/bin/env", {"cmake", "--install", QUILLET_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    namespace fs = std::filesystem;
    for (const char* file : {"bin/korvane-quillet", "bin/quillet", "share/korvane-quillet/Help/KorvaneHelp.htm",
                             "share/korvane-quillet/ReadMe1st.txt", "share/korvane-quillet/run.ini",
                             "share/applications/korvane-quillet.desktop",
                             "share/icons/hicolor/scalable/apps/korvane-quillet.svg",
                             "share/mime/packages/korvane-quillet-mpq.xml"})
        EXPECT_TRUE(fs::is_regular_file(prefix.path(file))) << file;
    // Being a regular file says nothing about its mode, so the owner's right to run it is checked
    // separately.
    EXPECT_TRUE((fs::status(prefix.path("bin/korvane-quillet")).permissions() & fs::perms::owner_exec) != fs::perms::none);

    const std::string entry = prefix.path("share/applications/korvane-quillet.desktop");
    const auto validated = test::RunProgram("/usr/bin/env", {"desktop-file-validate", entry});
    EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
    // The checker can print warnings and still exit with 0, so silence is required too.
    EXPECT_EQ(validated.out + validated.err, "");
    const std::string text = test::ReadFileText(entry);
    EXPECT_NE(text.find("MimeType=application/x-mpq;"), std::string::npos);
    EXPECT_NE(text.find("Exec=korvane-quillet --last-mod %f"), std::string::npos);

    // The installed program answers on the command line.
    const auto version = test::RunProgram(prefix.path("bin/korvane-quillet"), {"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 matches only at the start; the version after the name is left open.
    EXPECT_EQ(version.out.rfind("korvane-quillet ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace kq
