/*
 * Exercises file reading, safe replacement of files and folder helpers against real temporary
 * directories. ReplacingFileWriter goes through Open, Write and Commit: data collects in a second
 * file beside the target, and only Commit puts it in the target's place. Every other ending, be it
 * Abandon, destruction or a failed commit, has to leave the target untouched and no extra file
 * behind. Directory listings are compared along with contents for that reason.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::ReadFileBytes;
using test::ReadFileText;
using test::TempDir;
using test::WriteFile;

// The i / 251 term breaks the repeat that i * 7 alone would have every 256 bytes. Byte 0 is 0
// while byte 256 is (1792 + 1) & 0xFF = 1, so data read from a wrong offset does not match.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A view without a copy: the text must outlive the span. The length is that of the string view, so
// no terminating zero is included.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Sorted because directory iteration has no fixed order.
std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(InputFile, ReadsSeeksAndReadsAtOffsets) {
    TempDir dir;
    std::vector<std::uint8_t> content = Pattern(300000);
    WriteFile(dir.path("big.bin"), content);

    std::optional<InputFile> file = InputFile::Open(dir.path("big.bin"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), content.size());

    std::vector<std::uint8_t> whole(content.size());
    EXPECT_EQ(file->Read(whole), content.size());
    EXPECT_EQ(whole, content);

    std::vector<std::uint8_t> piece(1000);
    // Reads from an offset in the middle, independent of where the read before it stopped, which
    // was the end of the file.
    EXPECT_EQ(file->ReadAt(123456, piece), piece.size());
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), content.begin() + 123456));

    // Only the bytes that are there, at the end.
    ASSERT_TRUE(file->Seek(content.size() - 10));
    EXPECT_EQ(file->Read(piece), 10u);
    EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 10, content.end() - 10));
    // Starting beyond the end is not an error; it yields zero bytes.
    EXPECT_EQ(file->ReadAt(content.size() + 5, piece), 0u);
}

TEST(InputFile, MissingFilesAndDirectoriesDoNotOpen) {
    TempDir dir;
    EXPECT_FALSE(InputFile::Open(dir.path("missing.txt")));
    // POSIX lets a directory be opened for reading, so a successful open call alone does not prove
    // that a file was found.
    EXPECT_FALSE(InputFile::Open(dir.path()));
}

TEST(InputFile, MovesAndReleasesItsDescriptor) {
    TempDir dir;
    WriteFile(dir.path("a.txt"), "abc");
    std::optional<InputFile> file = InputFile::Open(dir.path("a.txt"));
    ASSERT_TRUE(file);
    InputFile moved = std::move(*file);
    // The moved-from object must give up the descriptor, or two objects would close the same
    // number.
    EXPECT_EQ(file->Descriptor(), -1);
    // Release hands ownership to the caller, who must close the descriptor. Close on the emptied
    // object still reports success.
    int fd = moved.Release();
    EXPECT_EQ(moved.Descriptor(), -1);
    EXPECT_TRUE(moved.Close());
    // Still open after the object let it go.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    // Close-on-exec keeps the descriptor from leaking into programs the process starts.
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    ::close(fd);
}

TEST(ReplacingFileWriter, CommitReplacesTheTargetAndLeavesNothingElse) {
    TempDir dir;
    // Longer than the new contents on purpose: overwriting in place without truncating would leave
    // a tail of old text.
    WriteFile(dir.path("sprite.dc6"), "old contents that are longer");
    {
        ReplacingFileWriter writer;
        ASSERT_TRUE(writer.Open(dir.path("sprite.dc6")));
        ASSERT_TRUE(writer.Write(Bytes("new ")));
        ASSERT_TRUE(writer.Write(Bytes("bytes")));
        // The copy is written beside the target, which stays as it was.
        EXPECT_EQ(Entries(dir.path()).size(), 2u);
        EXPECT_EQ(ReadFileText(dir.path("sprite.dc6")), "old contents that are longer");
        ASSERT_TRUE(writer.Commit());
        // A writer commits once; after that there is nothing open to commit.
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(ReadFileText(dir.path("sprite.dc6")), "new bytes");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"sprite.dc6"});
}

TEST(ReplacingFileWriter, CreatesAMissingTargetWithTheUsualMode) {
    TempDir dir;
    // With a fixed mask the expected mode is 0666 & ~022 = 0644 on any machine. The mask is
    // process-wide, so it is put back before the first ASSERT can leave the test. It covers Open
    // only, so the mode has to be settled there.
    mode_t previous = ::umask(022);
    ReplacingFileWriter writer;
    bool opened = writer.Open(dir.path("new.pcx"));
    ::umask(previous);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(writer.Write(Pattern(5000)));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFileBytes(dir.path("new.pcx")), Pattern(5000));
    struct stat info;
    ASSERT_EQ(::stat(dir.path("new.pcx").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(ReplacingFileWriter, AbandonAndDestructionKeepTheOldFile) {
    TempDir dir;
    std::vector<std::uint8_t> original = Pattern(4096);
    WriteFile(dir.path("keep.bin"), original);
    {
        ReplacingFileWriter writer;
        ASSERT_TRUE(writer.Open(dir.path("keep.bin")));
        ASSERT_TRUE(writer.Write(Bytes("partial")));
        // Abandon discards the copy at once, so the Commit that follows has nothing to work with
        // and fails.
        writer.Abandon();
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(ReadFileBytes(dir.path("keep.bin")), original);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"keep.bin"});
    {
        ReplacingFileWriter writer;
        ASSERT_TRUE(writer.Open(dir.path("keep.bin")));
        // The scope ends without Commit, and the destructor has to clean up as Abandon does.
        ASSERT_TRUE(writer.Write(Bytes("partial")));
    }
    EXPECT_EQ(ReadFileBytes(dir.path("keep.bin")), original);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"keep.bin"});
}

TEST(ReplacingFileWriter, FailuresWriteNothing) {
    TempDir dir;
    ReplacingFileWriter writer;
    // The parent folder is missing, so no copy can be created beside the target. Later calls on
    // the unopened writer report failure, and the same writer can be opened again further down.
    EXPECT_FALSE(writer.Open(dir.path("no/such/folder/x.bin")));
    EXPECT_FALSE(writer.Write(Bytes("x")));
    EXPECT_FALSE(writer.Commit());

    // A folder in the way of the rename: the commit fails and its copy goes.
    ASSERT_TRUE(std::filesystem::create_directory(dir.path("taken")));
    // Open succeeds because the copy gets its own name; the folder matters only when the copy is
    // renamed over it.
    ASSERT_TRUE(writer.Open(dir.path("taken")));
    ASSERT_TRUE(writer.Write(Bytes("x")));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path("taken")));
}

TEST(Directories, CreateNestedFoldersAndReportWhatExists) {
    TempDir dir;
    EXPECT_TRUE(MakeDirectories(dir.path("data/global/ui/")));
    EXPECT_TRUE(IsDirectory(dir.path("data/global/ui")));
    // An existing folder counts as success for MakeDirectories, while MakeDirectory reports false
    // when it did not create anything itself.
    EXPECT_TRUE(MakeDirectories(dir.path("data/global/ui")));
    EXPECT_FALSE(MakeDirectory(dir.path("data")));
    EXPECT_TRUE(MakeDirectory(dir.path("data/local")));

    WriteFile(dir.path("data/file.txt"), "x");
    // A file in the middle of the path cannot become a folder, so the call must fail.
    EXPECT_FALSE(MakeDirectories(dir.path("data/file.txt/below")));
    EXPECT_TRUE(PathExists(dir.path("data/file.txt")));
    EXPECT_FALSE(IsDirectory(dir.path("data/file.txt")));
    EXPECT_TRUE(RemoveFile(dir.path("data/file.txt")));
    EXPECT_FALSE(PathExists(dir.path("data/file.txt")));
    EXPECT_FALSE(RemoveFile(dir.path("data/file.txt")));
}

TEST(Directories, WorkingDirectoryIsTheProcessDirectory) {
    EXPECT_EQ(WorkingDirectory(), std::filesystem::current_path().string());
}

}  // namespace
}  // namespace kq
