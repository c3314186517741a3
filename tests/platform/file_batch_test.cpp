#include "platform/file_batch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/temporary_files.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::ReadFileText;
using test::TempDir;
using test::WriteFile;

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every entry below a folder, relative, sorted (folders end in '/').
std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        names.push_back(std::filesystem::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

// A process id that certainly names no process now: a child that has
// exited and been reaped.
pid_t DeadProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(TemporaryFiles, NamesCarryTheProcessIdAndAreRecognised) {
    TempDir dir;
    std::string path;
    const int fd = CreateTemporaryBeside(dir.path("big.bin"), path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_EQ(name.rfind(".big.bin.quillet-" + std::to_string(::getpid()) + "-", 0), 0u) << name;
    EXPECT_EQ(TemporaryFileOwner(name), static_cast<std::uint32_t>(::getpid()));

    const struct {
        const char* name;
        std::uint32_t owner;
    } cases[] = {{".a.quillet-123-00ff0a", 123},  {".a.b.quillet-9-abcdef", 9},  {".quillet-12-000000", 0},
                 {"a.quillet-12-000000", 0},      {".a.quillet-12-00000", 0},   {".a.quillet-12-00000g", 0},
                 {".a.quillet--000000", 0},       {".a.quillet-1x-000000", 0},  {".a.bin.123456", 0},
                 {".a.quillet-1234567890-000000", 0}};
    for (const auto& c : cases) EXPECT_EQ(TemporaryFileOwner(c.name), c.owner) << c.name;
}

TEST(TemporaryFiles, OnlyTheLeftoversOfDeadProcessesAreRemoved) {
    TempDir dir;
    const std::string dead = ".big.bin.quillet-" + std::to_string(DeadProcessId()) + "-0a0b0c";
    const std::string mine = ".big.bin.quillet-" + std::to_string(::getpid()) + "-0a0b0c";
    // Process 1 is alive on every system.
    const std::string living = ".big.bin.quillet-1-0a0b0c";
    for (const std::string& name : {dead, mine, living, std::string(".big.bin.123456"), std::string("big.bin")})
        WriteFile(dir.path(name), std::string_view("x"));
    EXPECT_EQ(RemoveDeadTemporaries(dir.path()), 1);
    std::vector<std::string> expected{".big.bin.123456", living, mine, "big.bin"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(dir.path()), expected);
}

TEST(FileBatch, FinishPutsEveryFileInPlaceAndLeavesNothingElse) {
    TempDir dir;
    WriteFile(dir.path("old.txt"), std::string_view("old"));
    FileBatch batch;
    ASSERT_TRUE(batch.MakeFolders(dir.path("a/b")));
    ASSERT_TRUE(batch.Write(dir.path("a/b/new.txt"), Bytes("new")));
    ASSERT_TRUE(batch.Write(dir.path("old.txt"), Bytes("replaced")));
    // Before Finish the targets are as they were.
    EXPECT_EQ(ReadFileText(dir.path("old.txt")), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.path("a/b/new.txt")));
    ASSERT_TRUE(batch.Finish());
    EXPECT_EQ(ReadFileText(dir.path("old.txt")), "replaced");
    EXPECT_EQ(ReadFileText(dir.path("a/b/new.txt")), "new");
    EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"a/", "a/b/", "a/b/new.txt", "old.txt"}));
}

TEST(FileBatch, AnAbandonedOrDroppedBatchLeavesTheFolderAsItWas) {
    for (bool drop : {false, true}) {
        TempDir dir;
        WriteFile(dir.path("keep/old.txt"), std::string_view("old"));
        {
            FileBatch batch;
            ASSERT_TRUE(batch.MakeFolders(dir.path("keep/new/deeper")));
            ASSERT_TRUE(batch.Write(dir.path("keep/new/deeper/x"), Bytes("x")));
            ASSERT_TRUE(batch.Write(dir.path("keep/old.txt"), Bytes("new")));
            if (!drop) batch.Abandon();
        }
        EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"keep/", "keep/old.txt"})) << drop;
        EXPECT_EQ(ReadFileText(dir.path("keep/old.txt")), "old");
    }
}

// A disk that fills up during a batch, made with a file-size limit in a
// child process: the batch fails, no new file stays and every old one is
// kept.
TEST(FileBatch, AFullDiskFailsTheWholeBatch) {
    TempDir dir;
    WriteFile(dir.path("out/000.png"), std::string_view("old frame 0"));
    WriteFile(dir.path("out/001.png"), std::string_view("old frame 1"));
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileBatch batch;
        const std::vector<std::uint8_t> frame(3000, 7);
        bool all = batch.MakeFolders(dir.path("out/more"));
        for (const char* name : {"out/000.png", "out/001.png", "out/002.png", "out/more/003.png"})
            all = batch.Write(dir.path(name), frame) && all;
        std::vector<std::uint8_t> big(5000, 1);
        all = batch.Write(dir.path("out/004.png"), big) && all;
        ::_exit(!all && !batch.Finish() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"out/", "out/000.png", "out/001.png"}));
    EXPECT_EQ(ReadFileText(dir.path("out/000.png")), "old frame 0");
    EXPECT_EQ(ReadFileText(dir.path("out/001.png")), "old frame 1");
}

TEST(FileBatch, ADiscardedFileIsDroppedAloneAndFoldersAreMadeOnce) {
    TempDir dir;
    FileBatch batch;
    ASSERT_TRUE(batch.MakeFolders(dir.path("f")));
    const auto bad = batch.Open(dir.path("f/bad"));
    ASSERT_TRUE(bad);
    batch.Discard(*bad);
    // The folder was removed behind the batch's back (where it stands until
    // Finish: under a hidden name): asked again, it is not made again (once
    // a batch), so the write fails and fails the batch.
    const std::vector<std::string> made = Tree(dir.path());
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(std::filesystem::remove(dir.path(made[0])));
    EXPECT_TRUE(batch.MakeFolders(dir.path("f")));
    EXPECT_FALSE(batch.Write(dir.path("f/good"), Bytes("g")));
    EXPECT_TRUE(batch.Failed());
    EXPECT_FALSE(batch.Finish());
    EXPECT_TRUE(Tree(dir.path()).empty());
}

// The hidden name a folder or file of ours has before it takes `name`.
bool HiddenFor(const std::string& entry, const std::string& name) {
    return entry.rfind("." + name + ".quillet-" + std::to_string(::getpid()) + "-", 0) == 0;
}

TEST(FileBatch, AFolderItMakesHasItsNameOnlyAfterFinishAndItsFilesTheirsInside) {
    TempDir dir;
    FileBatch batch;
    ASSERT_TRUE(batch.MakeFolders(dir.path("new/sub")));
    ASSERT_TRUE(batch.Write(dir.path("new/sub/x.txt"), Bytes("x")));
    ASSERT_TRUE(batch.Write(dir.path("new/y.txt"), Bytes("y")));
    // Until Finish the whole new tree is one hidden folder: no name of the
    // batch can be seen, and nothing could be taken for a finished file.
    const std::vector<std::string> before = Tree(dir.path());
    ASSERT_EQ(before.size(), 4u);
    ASSERT_TRUE(HiddenFor(before[0], "new")) << before[0];
    const std::string hidden = before[0];
    EXPECT_EQ(before, (std::vector<std::string>{hidden, hidden + "sub/", hidden + "sub/x.txt", hidden + "y.txt"}));
    ASSERT_TRUE(batch.Finish());
    EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"new/", "new/sub/", "new/sub/x.txt", "new/y.txt"}));
    EXPECT_EQ(ReadFileText(dir.path("new/sub/x.txt")), "x");
    EXPECT_EQ(ReadFileText(dir.path("new/y.txt")), "y");
}

// A name written twice in one batch ends with the later bytes, in a folder
// that was there and in one the batch made.
TEST(FileBatch, TheLaterOfTwoWritesOfANameIsKept) {
    for (const char* folder : {"there", "made"}) {
        TempDir dir;
        WriteFile(dir.path("there/old.txt"), std::string_view("old"));
        FileBatch batch;
        ASSERT_TRUE(batch.MakeFolders(dir.path(folder)));
        const std::string name = dir.path(std::string(folder) + "/twice.txt");
        ASSERT_TRUE(batch.Write(name, Bytes("first")));
        ASSERT_TRUE(batch.Write(name, Bytes("second")));
        ASSERT_TRUE(batch.Finish()) << folder;
        EXPECT_EQ(ReadFileText(name), "second") << folder;
        std::vector<std::string> expected{"there/", "there/old.txt", std::string(folder) + "/",
                                          std::string(folder) + "/twice.txt"};
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(Tree(dir.path()), expected) << folder;
    }
}

// Two batches (an export with several jobs) making the same new folders at
// once: the second to finish moves its files into the folders the first put
// in place, and every file of both is there.
TEST(FileBatch, TwoBatchesMakingTheSameFoldersBothLand) {
    TempDir dir;
    FileBatch first, second;
    ASSERT_TRUE(first.MakeFolders(dir.path("data/global/a")));
    ASSERT_TRUE(second.MakeFolders(dir.path("data/global/b")));
    ASSERT_TRUE(second.MakeFolders(dir.path("data/global/a")));
    ASSERT_TRUE(first.Write(dir.path("data/global/a/1.txt"), Bytes("first 1")));
    ASSERT_TRUE(first.Write(dir.path("data/global/a/same.txt"), Bytes("first")));
    ASSERT_TRUE(second.Write(dir.path("data/global/a/2.txt"), Bytes("second 2")));
    ASSERT_TRUE(second.Write(dir.path("data/global/b/3.txt"), Bytes("second 3")));
    ASSERT_TRUE(second.Write(dir.path("data/global/a/same.txt"), Bytes("second")));
    ASSERT_TRUE(first.Finish());
    ASSERT_TRUE(second.Finish());
    EXPECT_EQ(Tree(dir.path()),
              (std::vector<std::string>{"data/", "data/global/", "data/global/a/", "data/global/a/1.txt",
                                        "data/global/a/2.txt", "data/global/a/same.txt", "data/global/b/",
                                        "data/global/b/3.txt"}));
    EXPECT_EQ(ReadFileText(dir.path("data/global/a/1.txt")), "first 1");
    EXPECT_EQ(ReadFileText(dir.path("data/global/a/2.txt")), "second 2");
    EXPECT_EQ(ReadFileText(dir.path("data/global/b/3.txt")), "second 3");
    EXPECT_EQ(ReadFileText(dir.path("data/global/a/same.txt")), "second");
}

// A hidden folder of a batch that died is removed with all it holds, never
// following a link out of it; a living process's stays.
TEST(TemporaryFiles, TheFolderOfADeadBatchGoesWithEverythingInIt) {
    TempDir dir;
    WriteFile(dir.path("elsewhere/precious.txt"), std::string_view("keep"));
    const std::string dead = ".data.quillet-" + std::to_string(DeadProcessId()) + "-00aa11";
    const std::string living = ".data.quillet-1-00aa11";
    for (const std::string& top : {dead, living}) {
        WriteFile(dir.path(top + "/global/a.txt"), std::string_view("a"));
        WriteFile(dir.path(top + "/b.txt"), std::string_view("b"));
        std::filesystem::create_directory_symlink(dir.path("elsewhere"), dir.path(top + "/global/link"));
    }
    EXPECT_EQ(RemoveDeadTemporaries(dir.path()), 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path(dead))));
    EXPECT_EQ(ReadFileText(dir.path(living + "/global/a.txt")), "a");
    EXPECT_EQ(ReadFileText(dir.path(living + "/b.txt")), "b");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path(living + "/global/link")));
    EXPECT_EQ(ReadFileText(dir.path("elsewhere/precious.txt")), "keep");
}

// A later batch into the same folder removes what a dead one left there.
TEST(FileBatch, ABatchRemovesTheHiddenFolderADeadOneLeft) {
    TempDir dir;
    const std::string dead = ".data.quillet-" + std::to_string(DeadProcessId()) + "-00aa11";
    WriteFile(dir.path(dead + "/half.txt"), std::string_view("half"));
    FileBatch batch;
    ASSERT_TRUE(batch.MakeFolders(dir.path("data")));
    ASSERT_TRUE(batch.Write(dir.path("data/whole.txt"), Bytes("whole")));
    ASSERT_TRUE(batch.Finish());
    EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"data/", "data/whole.txt"}));
}

// Syncs started while the batch goes on (here every 10 files): every file is
// in place after Finish, and an abandoned batch leaves nothing.
TEST(FileBatch, ABatchSyncedAlongTheWayLandsWhole) {
    for (bool finish : {true, false}) {
        TempDir dir;
        FileBatch batch(10);
        ASSERT_TRUE(batch.MakeFolders(dir.path("many")));
        ASSERT_TRUE(batch.MakeFolders(dir.path("other")));
        for (int i = 0; i < 95; ++i)
            ASSERT_TRUE(batch.Write(dir.path((i % 2 ? "many/" : "other/") + std::to_string(i)), Bytes(std::to_string(i))));
        if (!finish) {
            batch.Abandon();
            EXPECT_TRUE(Tree(dir.path()).empty());
            continue;
        }
        ASSERT_TRUE(batch.Finish());
        const std::vector<std::string> tree = Tree(dir.path());
        EXPECT_EQ(tree.size(), 97u);
        for (int i = 0; i < 95; ++i)
            EXPECT_EQ(ReadFileText(dir.path((i % 2 ? "many/" : "other/") + std::to_string(i))), std::to_string(i));
    }
}

TEST(FileBatch, AFileWhereAFolderShouldBeIsRefused) {
    TempDir dir;
    WriteFile(dir.path("plain"), std::string_view("file"));
    FileBatch batch;
    EXPECT_FALSE(batch.MakeFolders(dir.path("plain/sub")));
    EXPECT_EQ(errno, ENOTDIR);
}

// Several threads write into one batch at once, as the workers of an export
// run do: nothing takes its name before Finish, which syncs once; the parts
// dropped leave nothing, the others land whole.
TEST(FileBatch, ManyThreadsWriteIntoOneBatchThatOneSyncMakesDurable) {
    TempDir dir;
    FileBatch batch;
    constexpr int Threads = 8;
    constexpr int FilesPerPart = 3;
    constexpr int PartsPerThread = 20;
    auto name = [&](int thread, int part, int file) {
        return dir.path("out/t" + std::to_string(thread) + "/p" + std::to_string(part) + "/" + std::to_string(file) +
                        ".bin");
    };
    auto content = [](int thread, int part, int file) {
        return std::string(static_cast<std::size_t>(100 + file), static_cast<char>('a' + (thread * 7 + part) % 26));
    };
    // Every fifth part fails after its files are written and is dropped.
    auto dropped = [](int thread, int part) { return (thread + part) % 5 == 0; };
    std::vector<std::thread> pool;
    for (int t = 0; t < Threads; ++t)
        pool.emplace_back([&, t] {
            for (int p = 0; p < PartsPerThread; ++p) {
                FileBatchPart files(batch);
                const std::string folder = name(t, p, 0).substr(0, name(t, p, 0).rfind('/'));
                ASSERT_TRUE(files.MakeFolders(folder));
                for (int f = 0; f < FilesPerPart; ++f) {
                    const std::optional<std::size_t> file = files.Open(name(t, p, f));
                    ASSERT_TRUE(file.has_value());
                    const std::string text = content(t, p, f);
                    // Two appends: another thread's file may come between.
                    ASSERT_TRUE(files.Append(*file, Bytes(std::string_view(text).substr(0, 50))));
                    ASSERT_TRUE(files.Append(*file, Bytes(std::string_view(text).substr(50))));
                    ASSERT_TRUE(files.Close(*file));
                }
                if (dropped(t, p)) files.DropSince(0);
            }
        });
    for (std::thread& t : pool) t.join();
    EXPECT_EQ(batch.Count(), static_cast<std::size_t>(Threads * PartsPerThread * FilesPerPart));
    for (int t = 0; t < Threads; ++t)
        for (int p = 0; p < PartsPerThread; ++p) EXPECT_FALSE(std::filesystem::exists(name(t, p, 0))) << t << " " << p;

    ASSERT_TRUE(batch.Finish());
    EXPECT_EQ(batch.Syncs(), 1);
    std::size_t kept = 0;
    for (int t = 0; t < Threads; ++t)
        for (int p = 0; p < PartsPerThread; ++p)
            for (int f = 0; f < FilesPerPart; ++f) {
                SCOPED_TRACE(name(t, p, f));
                if (dropped(t, p)) {
                    EXPECT_FALSE(std::filesystem::exists(name(t, p, f)));
                    continue;
                }
                EXPECT_EQ(ReadFileText(name(t, p, f)), content(t, p, f));
                ++kept;
            }
    // Kept files and their folders only: no temporaries, no folders of dropped parts.
    std::size_t files = 0;
    for (const std::string& entry : Tree(dir.path())) {
        EXPECT_EQ(entry.find(".quillet-"), std::string::npos) << entry;
        if (entry.back() != '/') ++files;
        else if (entry.starts_with("out/t") && std::count(entry.begin(), entry.end(), '/') == 3) {
            const int t = std::stoi(entry.substr(5));
            const int p = std::stoi(entry.substr(entry.find("/p") + 2));
            EXPECT_FALSE(dropped(t, p)) << entry;
        }
    }
    EXPECT_EQ(files, kept);
}

// One part a thread for many folders side by side in a folder the batch
// makes, as export workers use them, several threads making the same folders
// at once: a folder made twice is one folder holding both threads' files, a
// task dropped back to its mark leaves nothing, and handing files over along
// the way changes nothing of what lands.
TEST(FileBatch, PartsOfManyThreadsMakeFoldersSideBySideAndDropTheirFailedTasks) {
    TempDir dir;
    FileBatch batch;
    constexpr int Threads = 8;
    constexpr int Tasks = 60;
    constexpr int Folders = 40;  // tasks of all threads share these
    auto folder = [&](int task) { return dir.path("out/all/f" + std::to_string(task % Folders)); };
    auto file = [&](int thread, int task, int n) {
        return folder(task) + "/t" + std::to_string(thread) + "-" + std::to_string(task) + "-" + std::to_string(n);
    };
    auto content = [](int thread, int task, int n) { return std::to_string(thread * 1000 + task * 10 + n); };
    auto dropped = [](int thread, int task) { return (thread * 7 + task) % 6 == 0; };
    std::vector<std::thread> pool;
    for (int t = 0; t < Threads; ++t)
        pool.emplace_back([&, t] {
            FileBatchPart part(batch);
            for (int task = 0; task < Tasks; ++task) {
                const std::size_t mark = part.Mark();
                ASSERT_TRUE(part.MakeFolders(folder(task))) << std::strerror(errno);
                for (int n = 0; n < 2; ++n) {
                    const std::optional<std::size_t> f = part.Open(file(t, task, n));
                    ASSERT_TRUE(f.has_value()) << std::strerror(errno);
                    ASSERT_TRUE(part.Append(*f, Bytes(content(t, task, n))));
                    ASSERT_TRUE(part.Close(*f));
                }
                if (dropped(t, task)) part.DropSince(mark);
                if (part.Held() >= 16) part.HandOver();
            }
        });
    for (std::thread& t : pool) t.join();
    EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
    ASSERT_TRUE(batch.Finish());
    EXPECT_EQ(batch.Syncs(), 1);
    std::size_t kept = 0;
    for (int t = 0; t < Threads; ++t)
        for (int task = 0; task < Tasks; ++task)
            for (int n = 0; n < 2; ++n) {
                SCOPED_TRACE(file(t, task, n));
                if (dropped(t, task)) {
                    EXPECT_FALSE(std::filesystem::exists(file(t, task, n)));
                    continue;
                }
                EXPECT_EQ(ReadFileText(file(t, task, n)), content(t, task, n));
                ++kept;
            }
    std::size_t files = 0;
    for (const std::string& entry : Tree(dir.path())) {
        EXPECT_EQ(entry.find(".quillet-"), std::string::npos) << entry;
        if (entry.back() != '/') ++files;
    }
    EXPECT_EQ(files, kept);
    EXPECT_EQ(Tree(dir.path("out/all")).size(), Folders + kept);
}

// A batch of one file syncs that file alone; an empty one syncs nothing.
TEST(FileBatch, ALoneFileIsSyncedOnceAndAnEmptyBatchNotAtAll) {
    TempDir dir;
    FileBatch lone;
    ASSERT_TRUE(lone.Write(dir.path("one.bin"), Bytes("one")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("one.bin")));
    ASSERT_TRUE(lone.Finish());
    EXPECT_EQ(lone.Syncs(), 1);
    EXPECT_EQ(ReadFileText(dir.path("one.bin")), "one");
    FileBatch empty;
    ASSERT_TRUE(empty.Finish());
    EXPECT_EQ(empty.Syncs(), 0);
}

// The first file opened in a folder is the one its file system is learnt
// from; dropping it must not leave the files written after it unsynced.
TEST(FileBatch, FilesWrittenAfterADroppedFirstOneAreStillSynced) {
    struct Case {
        int kept;   // files written after the dropped one
        bool made;  // in a folder the batch makes, or one that exists
    };
    for (const Case c : {Case{2, false}, Case{1, false}, Case{2, true}, Case{0, true}}) {
        SCOPED_TRACE(std::to_string(c.kept) + (c.made ? " made" : " existing"));
        TempDir dir;
        if (!c.made) std::filesystem::create_directory(dir.path("f"));
        FileBatch batch;
        ASSERT_TRUE(batch.MakeFolders(dir.path("f")));
        const auto dropped = batch.Open(dir.path("f/dropped"));
        ASSERT_TRUE(dropped);
        batch.Discard(*dropped);
        for (int i = 0; i < c.kept; ++i) ASSERT_TRUE(batch.Write(dir.path("f/" + std::to_string(i)), Bytes("k")));
        ASSERT_TRUE(batch.Finish());
        EXPECT_EQ(batch.Syncs(), c.kept == 0 ? 0 : 1);
        for (int i = 0; i < c.kept; ++i) EXPECT_EQ(ReadFileText(dir.path("f/" + std::to_string(i))), "k");
        EXPECT_FALSE(std::filesystem::exists(dir.path("f/dropped")));
    }
}

}  // namespace
}  // namespace kq
