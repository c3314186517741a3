// Building the demo folder again, as every start of the run script may do,
// keeps what the user changed in its mod folder and restores what is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(DemoRebuild, KeepsTheUsersEditsInTheModFolder) {
    test::TempDir dir;
    ASSERT_EQ(test::RunProgram(DEMO_BUILDER_PROGRAM, {dir.path()}).status, 0);
    const std::string readme = dir.path("mod/data/local/demo/mod-readme.txt");
    const std::string list = dir.path("mod/(listfile).3");
    const std::string orb = dir.path("mod/data/global/chars/demo/demoorb.dc6");
    const std::vector<std::uint8_t> listAsBuilt = test::ReadFileBytes(list);
    const std::vector<std::uint8_t> orbAsBuilt = test::ReadFileBytes(orb);
    const std::string edited = Text(test::ReadFileBytes(readme)) + "My own note.\r\n";
    test::WriteFile(readme, edited);
    std::filesystem::remove(orb);

    for (int run = 0; run < 2; ++run) {
        const auto again = test::RunProgram(DEMO_BUILDER_PROGRAM, {dir.path()});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_NE(again.out.find("kept as you changed it: " + readme), std::string::npos) << again.out;
        EXPECT_EQ(Text(test::ReadFileBytes(readme)), edited) << "run " << run;
        EXPECT_EQ(test::ReadFileBytes(orb), orbAsBuilt) << "run " << run;
        EXPECT_EQ(test::ReadFileBytes(list), listAsBuilt) << "run " << run;
    }
    // A file put there before the builder ever wrote it is the user's too.
    test::TempDir fresh;
    const std::string own = fresh.path("mod/data/local/demo/mod-readme.txt");
    test::WriteFile(own, std::string_view("mine\r\n"));
    ASSERT_EQ(test::RunProgram(DEMO_BUILDER_PROGRAM, {fresh.path()}).status, 0);
    ASSERT_EQ(test::RunProgram(DEMO_BUILDER_PROGRAM, {fresh.path()}).status, 0);
    EXPECT_EQ(Text(test::ReadFileBytes(own)), "mine\r\n");
}

}  // namespace
}  // namespace kq
