// Where game files come from (local folder or archives, by slot) and how
// they are copied into the local folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "gamefiles/locator.h"
#include "archive/mpq_reader.h"
#include "platform/headless/recording_message_box.h"
#include "platform/memory.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/scoped_cwd.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Bytes;
using test::MpqBuilder;

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Each test runs with mod_ as the working directory, which serves as the local folder, while the
// archives lie apart in game_. UseLocalFiles and ArchiveSet are globals, so they are reset here
// and not left to the next test.
class LocatorTest : public ::testing::Test {
protected:
    LocatorTest() : cwd_(mod_.path()) {
        EXPECT_TRUE(cwd_.ok());
        UseLocalFiles = 0;
    }
    // This body runs before the members are destroyed, so the archives are closed while their
    // files in game_ still exist.
    ~LocatorTest() override {
        UseLocalFiles = 0;
        for (auto& h : ArchiveSet) {
            if (h != NoHandle) CloseArchive(h);
            h = NoHandle;
        }
    }

    // The slot number becomes part of the file name, which the tests rely on when they expect
    // slot0.mpq for PatchSlot. A failed ASSERT leaves only this helper; the calling test goes on.
    void OpenInto(ArchiveSlot slot, const MpqBuilder& b) {
        std::string path = game_.path("slot" + std::to_string(slot) + ".mpq");
        test::WriteFile(path, b.Build());
        ASSERT_EQ(OpenArchive(path, 0, 0, &ArchiveSet[slot]), 1);
    }

    // The file through LoadGameFile as text; "<null>" when none came back.
    std::string Load(std::string_view path, ArchiveSlot slot = AnySlot, int noLocal = 0) {
        // The block belongs to the caller and goes back through MemFree. The text is built from
        // the returned size, so an empty file gives "" and stays distinct from "<null>".
        std::uint32_t size = 0;
        std::uint8_t* block = LoadGameFile(path, &size, slot, noLocal);
        if (!block) return "<null>";
        std::string s(reinterpret_cast<char*>(block), size);
        MemFree(block);
        return s;
    }

    // The order matters: cwd_ is built from mod_'s path, so mod_ must be declared before it, and
    // cwd_ is destroyed before the folder it refers to.
    test::TempDir game_;
    test::TempDir mod_;
    test::ScopedWorkingDirectory cwd_;
    ScopedRecordingMessageBoxes boxes_;
};

TEST_F(LocatorTest, LocalCopyWinsOnlyWhenLocalFilesAreOnAndAllowed) {
    MpqBuilder data;
    data.AddStored("data\\global\\x.txt", Text("archive"));
    OpenInto(DataSlot, data);
    test::WriteFile(mod_.path("data/global/x.txt"), "local");

    EXPECT_EQ(Load("data\\global\\x.txt"), "archive");
    EXPECT_EQ(GameFileExists("data\\global\\only-local.txt", AnySlot, 0), 0);
    UseLocalFiles = 1;
    EXPECT_EQ(Load("data\\global\\x.txt"), "local");
    // The last argument shuts out the local copy for this one call, though UseLocalFiles is still
    // on.
    EXPECT_EQ(Load("data\\global\\x.txt", AnySlot, 1), "archive");
    test::WriteFile(mod_.path("data/global/only-local.txt"), "l");
    EXPECT_EQ(GameFileExists("data\\global\\only-local.txt", AnySlot, 0), 1);
    EXPECT_EQ(GameFileExists("data\\global\\only-local.txt", AnySlot, 1), 0);
    EXPECT_EQ(GameFileExists("data\\global", AnySlot, 0), 1);  // directories count
    EXPECT_TRUE(boxes_->Shown().empty());
}

// A copy damaged in the first archive that holds it: the reader's notice is
// shown once and the next archive's copy is read; a caller that takes the
// faults itself gets them instead of the box.
TEST_F(LocatorTest, ADamagedCopyIsNoticedOnceAndTheNextArchivesCopyRead) {
    MpqBuilder patch;
    const std::uint32_t block = patch.AddSectored("data\\x.bin", 5000, {Bytes(4096, 1), Bytes(904, 2)}, 0x200);
    // Bytes 4 and 5 are the low half of the second entry in the sector offset table, which is
    // where sector 0 ends. With both at 0xFF that end becomes 65535, far past what one sector can
    // hold.
    patch.Block(block).data[4] = 0xFF;  // sector 0 claims more than 4096 bytes
    patch.Block(block).data[5] = 0xFF;
    OpenInto(PatchSlot, patch);
    MpqBuilder data;
    data.AddStored("data\\x.bin", Text("good"));
    OpenInto(DataSlot, data);

    EXPECT_EQ(Load("data\\x.bin"), "good");
    ASSERT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(boxes_->Shown()[0].text, game_.path("slot0.mpq") + "\ndata\\x.bin\nAppears to be corrupt!");
    EXPECT_EQ(boxes_->Shown()[0].caption, "Notice");
    EXPECT_EQ(boxes_->Shown()[0].icon, MessageIcon::Warning);

    boxes_->Clear();
    FaultList faults;
    std::uint32_t size = 0;
    // Naming PatchSlot keeps the search to the damaged archive, so the good copy in DataSlot does
    // not stand in and the result is null.
    std::uint8_t* bytes = LoadGameFile("data\\x.bin", &size, PatchSlot, 0, &faults);
    EXPECT_EQ(bytes, nullptr);
    MemFree(bytes);
    EXPECT_TRUE(boxes_->Shown().empty());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, FaultKind::Damaged);
    EXPECT_EQ(faults[0].file, "data\\x.bin");
    EXPECT_EQ(faults[0].container, game_.path("slot0.mpq"));
}

TEST_F(LocatorTest, LocalLookupIgnoresLetterCaseOfEveryComponent) {
    // The spelling on disk differs from the one asked for in folders, name and extension alike, so
    // on a case-sensitive file system a plain open would miss it.
    test::WriteFile(mod_.path("Data/GLOBAL/Excel/LvlPrest.TXT"), "mixed");
    UseLocalFiles = 1;
    EXPECT_EQ(Load("data\\global\\excel\\lvlprest.txt"), "mixed");
    EXPECT_EQ(GameFileExists("DATA\\global\\EXCEL\\lvlprest.txt", AnySlot, 0), 1);
}

TEST_F(LocatorTest, SlotRulesForLoadingAndExistence) {
    MpqBuilder patch, data;
    patch.AddStored("data\\both.txt", Text("patch"));
    data.AddStored("data\\both.txt", Text("data"));
    data.AddStored("data\\only-data.txt", Text("d"));
    OpenInto(PatchSlot, patch);
    OpenInto(DataSlot, data);

    EXPECT_EQ(Load("data\\both.txt"), "patch");  // first opened wins
    EXPECT_EQ(Load("data\\both.txt", DataSlot), "data");
    // Slot 1 has no archive: loading finds nothing, existence asks all.
    EXPECT_EQ(Load("data\\only-data.txt", ExpansionSlot), "<null>");
    EXPECT_EQ(GameFileExists("data\\only-data.txt", ExpansionSlot, 0), 1);
    // Unlike the empty slot above, PatchSlot holds an archive, so only that one is asked and the
    // file in DataSlot does not count.
    EXPECT_EQ(GameFileExists("data\\only-data.txt", PatchSlot, 0), 0);
    EXPECT_EQ(FindArchiveFile("data\\only-data.txt", ExpansionSlot), NoHandle);
    // -1 means that no archive searched holds the file, and no box is shown. A copy that is found
    // but cannot be written returns 0 with a box instead.
    EXPECT_EQ(ExtractGameFile("data\\only-data.txt", PatchSlot), -1);
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(LocatorTest, ExtractionRecreatesTheDirectoriesAndAlwaysCopiesFromTheArchive) {
    MpqBuilder data;
    data.AddStored("data\\global\\excel\\t.txt", Text("from archive"));
    data.AddStored("top.txt", Text("top"));
    OpenInto(DataSlot, data);
    UseLocalFiles = 1;
    // With local files on, a lookup that preferred this copy would extract the file onto itself
    // and leave the old text.
    test::WriteFile(mod_.path("data/global/excel/t.txt"), "old local");

    EXPECT_EQ(ExtractGameFile("data\\global\\excel\\t.txt", AnySlot), 0);
    EXPECT_EQ(test::ReadFileText(mod_.path("data/global/excel/t.txt")), "from archive");
    EXPECT_EQ(ExtractGameFile("top.txt", DataSlot), 0);
    EXPECT_EQ(test::ReadFileText(mod_.path("top.txt")), "top");
    // Nothing but the two files and their folders.
    std::size_t entries = 0;
    // Adding the bool counts files and passes over folders, so a leftover temporary file would
    // raise the sum above 2.
    for (auto& e : std::filesystem::recursive_directory_iterator(mod_.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 2u);
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(LocatorTest, ExtractionUsesTheSpellingOfFoldersThatExist) {
    MpqBuilder data;
    data.AddStored("data\\global\\x.txt", Text("x"));
    OpenInto(DataSlot, data);
    std::filesystem::create_directories(mod_.path("DATA/Global"));
    EXPECT_EQ(ExtractGameFile("data\\global\\x.txt", AnySlot), 0);
    EXPECT_EQ(test::ReadFileText(mod_.path("DATA/Global/x.txt")), "x");
    // On a case-sensitive file system a second folder spelled as in the archive would split the
    // local files in two.
    EXPECT_FALSE(std::filesystem::exists(mod_.path("data")));
}

TEST_F(LocatorTest, LargeFilesCopyWholeAndEmptyFilesCopyEmpty) {
    // The odd 17 bytes keep the size from being a multiple of any power-of-two buffer, so the last
    // piece is a partial one. The i >> 12 term shifts the pattern by one every 4096 bytes: byte 0
    // is 0 and byte 4096 is 1, so swapped or repeated neighbouring blocks show.
    Bytes big(5 * 1024 * 1024 + 17);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    MpqBuilder data;
    data.AddStored("big.bin", big);
    data.AddStored("empty.bin", {});
    OpenInto(DataSlot, data);
    EXPECT_EQ(ExtractGameFile("big.bin", AnySlot), 0);
    EXPECT_EQ(test::ReadFileBytes(mod_.path("big.bin")), big);
    EXPECT_EQ(ExtractGameFile("empty.bin", AnySlot), 0);
    EXPECT_TRUE(std::filesystem::exists(mod_.path("empty.bin")));
    EXPECT_EQ(std::filesystem::file_size(mod_.path("empty.bin")), 0u);
    EXPECT_TRUE(boxes_->Shown().empty());

    // Loading treats an empty file differently from extracting it: a block does come back, with
    // size 0, but an error box is shown too.
    EXPECT_EQ(Load("empty.bin"), "");
    ASSERT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(boxes_->Shown()[0].text, "Error reading file ");
    EXPECT_EQ(boxes_->Shown()[0].caption, "Error");
}

TEST_F(LocatorTest, PathsThatWouldLeaveTheLocalFolderAreNeverWritten) {
    // The names cover a parent step at the start and one after a folder, a root path, a drive
    // letter, and forward slashes in place of backslashes.
    const char* unsafe[] = {"..\\escape.txt", "data\\..\\..\\escape.txt", "\\escape.txt", "c:\\escape.txt",
                            "data/../../escape.txt"};
    MpqBuilder data;
    for (const char* name : unsafe) data.AddStored(name, Text("bad"));
    OpenInto(DataSlot, data);
    std::filesystem::create_directories(mod_.path("inner"));
    // Working one level down makes an escape visible: data\..\..\escape.txt taken from inner would
    // land in mod_, which the scan below covers.
    test::ScopedWorkingDirectory inner(mod_.path("inner"));
    for (const char* name : unsafe) {
        boxes_->Clear();
        // The result is 0 even though nothing is written, because the archive does hold the file;
        // the box naming the path is the only sign of the refusal.
        EXPECT_EQ(ExtractGameFile(name, AnySlot), 0) << name;
        ASSERT_EQ(boxes_->Shown().size(), 1u) << name;
        EXPECT_NE(boxes_->Shown()[0].text.find(name), std::string::npos) << boxes_->Shown()[0].text;
    }
    for (auto& e : std::filesystem::recursive_directory_iterator(mod_.path()))
        EXPECT_FALSE(e.is_regular_file()) << e.path();
    EXPECT_FALSE(std::filesystem::exists("/escape.txt"));
}

TEST_F(LocatorTest, AFailedCopyLeavesTheOldLocalFileUntouched) {
    Bytes big(1 << 20, 0x5A);
    MpqBuilder data;
    data.AddStored("data\\big.bin", big);
    OpenInto(DataSlot, data);
    test::WriteFile(mod_.path("data/big.bin"), "precious old copy");

    // The file-size limit makes the write fail part-way, as a full disk would.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again. At 64 KiB, the 1 MiB file fails after a sixteenth of its bytes.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int result = ExtractGameFile("data\\big.bin", AnySlot);
    // The limit and the handler are put back before any check, so that a failing check cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 0);
    // The old text survives only if the new bytes do not go straight into this file, so a copy
    // must be complete before it takes the old one's place.
    EXPECT_EQ(test::ReadFileText(mod_.path("data/big.bin")), "precious old copy");
    std::size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(mod_.path("data"))) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

}  // namespace
}  // namespace kq
