// Writes killed with SIGKILL in the middle: the old files stay whole, and
// the next run removes what the dead one left beside them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/demo_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::RunProgram;
using test::TempDir;

pid_t Start(const std::string& program, const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Hidden temporary files of ours below a folder.
std::vector<std::string> Leftovers(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".quillet-") != std::string::npos) found.push_back(name);
    }
    return found;
}

// Starts the program and kills it as soon as a temporary file appears below
// `watched`. True when it was killed there (not finished before).
bool KillWhenWriting(const std::vector<std::string>& args, const std::string& watched) {
    const pid_t pid = Start(QUILLET_PROGRAM, args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool killed = false;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // it finished first
        if (!Leftovers(watched).empty()) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

// An extraction of six large files below `folder` of a StormLib archive into dir/out.
struct Extraction {
    std::vector<test::StormEntry> entries;
    std::vector<std::string> args;
    std::string out;
};

Extraction SixBigFiles(TempDir& dir, const std::string& folder, std::size_t size) {
    Extraction e;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back(folder + "\\big" + std::to_string(i) + ".bin");
        e.entries.push_back({names.back(), Filled(size, static_cast<std::uint8_t>(i)), 0});
    }
    EXPECT_TRUE(test::MakeStormArchive(dir.path("big.mpq"), e.entries));
    e.out = dir.path("out");
    e.args = {"extract", dir.path("big.mpq")};
    e.args.insert(e.args.end(), names.begin(), names.end());
    e.args.insert(e.args.end(), {"-C", e.out});
    return e;
}

// Up to five tries, each after `prepare` has set the output folder up again,
// to kill the extraction while it writes. True when one of them landed.
template <typename Prepare>
bool KillExtractionMidWrite(const Extraction& e, Prepare prepare) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::filesystem::remove_all(e.out);
        prepare();
        if (KillWhenWriting(e.args, e.out)) return true;
    }
    return false;
}

TEST(InterruptedExtraction, KilledMidFileKeepsTheOldFilesAndTheNextRunCleansUp) {
    TempDir dir;
    const Extraction e = SixBigFiles(dir, "data", 12 << 20);
    const auto& entries = e.entries;
    const auto& args = e.args;
    const std::string& out = e.out;
    ASSERT_TRUE(KillExtractionMidWrite(e, [&] {
        for (int i = 0; i < 6; ++i)
            test::WriteFile(out + "/data/big" + std::to_string(i) + ".bin", std::string_view("the old copy"));
    })) << "the extraction always finished before it could be killed";
    EXPECT_FALSE(Leftovers(out).empty());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(test::ReadFileText(out + "/data/big" + std::to_string(i) + ".bin"), "the old copy") << i;

    const auto again = RunProgram(QUILLET_PROGRAM, args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Leftovers(out).empty());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(test::ReadFileBytes(out + "/data/big" + std::to_string(i) + ".bin"), entries[i].bytes) << i;
}

// Killed while it fills folders it makes: nothing stands under a name of the
// archive (a half-written file could pass for a whole one), and the next run
// removes the hidden folder and writes every file. The hidden folder comes
// first, so the files need not be large for the kill to land in time.
TEST(InterruptedExtraction, KilledInFoldersItMakesLeavesNoFileUnderItsName) {
    TempDir dir;
    const Extraction e = SixBigFiles(dir, "data\\global", 2 << 20);
    const auto& entries = e.entries;
    const auto& args = e.args;
    const std::string& out = e.out;
    ASSERT_TRUE(KillExtractionMidWrite(e, [&] { std::filesystem::create_directories(out); }))
        << "the extraction always finished before it could be killed";
    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(out)) top.push_back(entry.path().filename().string());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_NE(top[0].find(".quillet-"), std::string::npos) << top[0];
    EXPECT_EQ(top[0][0], '.') << top[0];

    const auto again = RunProgram(QUILLET_PROGRAM, args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Leftovers(out).empty());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(test::ReadFileBytes(out + "/data/global/big" + std::to_string(i) + ".bin"), entries[i].bytes) << i;
}

// pack and add killed while they write: the old archive keeps every byte.
TEST(InterruptedArchiveWrite, PackAndAddKilledMidWriteLeaveTheOldArchive) {
    TempDir dir;
    const std::string archive = dir.path("out/patch.mpq");
    std::filesystem::create_directories(dir.path("out"));
    ASSERT_TRUE(test::MakeStormArchive(archive, {{"data\\old.txt", Filled(5000, 1), 0x80000100}}));
    const std::vector<std::uint8_t> before = test::ReadFileBytes(archive);
    for (int i = 0; i < 6; ++i)
        test::WriteFile(dir.path("mod/data/big" + std::to_string(i) + ".bin"), Filled(6 << 20, static_cast<std::uint8_t>(i + 10)));
    test::WriteFile(dir.path("big.bin"), Filled(24 << 20, 99));
    const std::vector<std::vector<std::string>> runs{{"pack", dir.path("mod"), "-o", archive},
                                                     {"add", archive, dir.path("big.bin"), "--as", "data\\big.bin"}};
    for (const auto& args : runs) {
        bool killed = false;
        for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
            test::WriteFile(archive, before);
            killed = KillWhenWriting(args, dir.path("out"));
        }
        ASSERT_TRUE(killed) << args[0] << " always finished before it could be killed";
        EXPECT_TRUE(test::ReadFileBytes(archive) == before) << args[0] << " changed the old archive";
        EXPECT_TRUE(test::StormReadFile(archive, "data\\old.txt"));
        // The next write removes what the dead one left.
        const auto again = RunProgram(QUILLET_PROGRAM, args);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(Leftovers(dir.path("out")).empty()) << args[0];
    }
}

// A disk that takes no more bytes (a file-size limit of 0, its signal
// ignored, so every write fails as on a full disk): the export fails, the
// frame of an earlier export stays, and no new file or folder is left.
TEST(FailedBatch, APictureSequenceThatCannotBeWrittenLeavesNothingNew) {
    TempDir dir;
    const std::string palette = dir.path("pal.dat");
    test::WriteFile(palette, *test::StormReadFile(test::Demo().path("game/d2data.mpq"), "data\\global\\palette\\ACT1\\pal.dat"));
    test::WriteFile(dir.path("out/g_png/00/000.png"), std::string_view("an earlier frame"));
    const std::string command = std::string("trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"");
    const auto r = RunProgram("/bin/bash", {"-c", command, QUILLET_PROGRAM, "export", test::Demo().path("game/d2char.mpq"),
                                            "data\\global\\monsters\\demo\\demoghost.dcc", "-o", dir.path("out/g.png"),
                                            "--palette", palette, "--direction", "all"});
    // (Its messages cannot be kept: the limit holds for the file they go to.)
    EXPECT_EQ(r.status, 2);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path("out")))
        left.push_back(std::filesystem::relative(entry.path(), dir.path("out")).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"g_png", "g_png/00", "g_png/00/000.png"}));
    EXPECT_EQ(test::ReadFileText(dir.path("out/g_png/00/000.png")), "an earlier frame");
}

}  // namespace
}  // namespace kq
