// The pack and edit engine as the desktop calls it: progress after every
// file, results and faults as values, archives StormLib reads back.
#include <StormLib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/mpq_reader.h"
#include "modding/archive_edit.h"
#include "modding/mod_diff.h"
#include "modding/pack.h"
#include "tests/support/storm_archive.h"
#include "tests/support/storm_verify.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Every file StormLib finds, with its bytes and a good CRC32 where it has bytes.
std::map<std::string, Bytes> StormContents(const std::string& archive) {
    std::map<std::string, Bytes> files;
    const test::StormReader storm(archive);
    EXPECT_TRUE(storm.IsOpen()) << archive;
    for (const std::string& name : test::StormListFiles(archive)) {
        // Left out so that the maps the tests compare hold the packed files alone: these two are
        // the archive's own list of names and table of checks.
        if (name == "(listfile)" || name == "(attributes)") continue;
        auto bytes = storm.Read(name);
        EXPECT_TRUE(bytes) << name;
        // EXPECT_TRUE does not end the function, so a file that could not be read must be passed
        // over before *bytes is used. Its name is then missing from the map as well.
        if (!bytes) continue;
        const unsigned verify = storm.VerifyCrc(name);
        // StormLib also sets bits that only say which checks a file carries. The mask keeps the
        // error bits, so a file without a CRC32 does not fail here.
        EXPECT_FALSE(verify & VERIFY_FILE_ERROR_MASK) << name << " " << verify;
        files[name] = *bytes;
    }
    return files;
}

// Each test starts from a game archive of two files and a mod folder of three, one for each
// outcome of a comparison: armor.txt has the game's bytes under another spelling, Weapons.txt has
// other bytes, and New.txt is in no game archive.
class ModdingEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::MakeStormArchive(dir_.path("d2data.mpq"),
                                           {{"data\\global\\excel\\Armor.txt", Text("armor"), 0x80000100},
                                            {"data\\global\\excel\\Weapons.txt", Text("weapons"), 0x80000100}}));
        ASSERT_TRUE(OpenArchive(dir_.path("d2data.mpq"), 0, 0, &game_));
        test::WriteFile(dir_.path("mod/data/global/excel/armor.txt"), std::string_view("armor"));
        test::WriteFile(dir_.path("mod/data/global/excel/Weapons.txt"), std::string_view("better weapons"));
        test::WriteFile(dir_.path("mod/data/global/excel/New.txt"), std::string_view("new"));
    }
    // Runs even when an assertion in SetUp failed, and game_ may then still be NoHandle. dir_ is
    // destroyed only after this, so the archive is closed first.
    void TearDown() override { CloseArchive(game_); }
    std::vector<GameArchiveRef> Game() const { return {{"d2data.mpq", game_}}; }

    test::TempDir dir_;
    ArchiveHandle game_ = NoHandle;
};

TEST_F(ModdingEngine, APackReportsEachFileAndSumsUpWhatItWrote) {
    // With true and the game's archives given, the pack leaves out armor.txt, whose bytes the game
    // already has.
    PackRequest request{dir_.path("mod"), dir_.path("patch.mpq"), {}, true, Game()};
    std::vector<std::pair<std::size_t, std::size_t>> steps;
    auto summary = PackModFolder(request, [&](std::size_t done, std::size_t total) { steps.emplace_back(done, total); });
    ASSERT_TRUE(summary) << summary.error().detail;
    EXPECT_EQ(summary->files, 2u);
    EXPECT_EQ(summary->unchanged, 1u);
    EXPECT_EQ(summary->unchangedNames, std::vector<std::string>{"data\\global\\excel\\armor.txt"});
    // "better weapons" has 14 bytes and "new" has 3; the 5 of armor.txt are not counted.
    EXPECT_EQ(summary->fileBytes, 14u + 3u);
    EXPECT_GT(summary->storedBytes, 0u);
    // The total counts the files to be written, not the 3 in the mod folder, and the first report
    // comes after a file is done, so it starts at 1.
    EXPECT_EQ(steps, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(StormContents(dir_.path("patch.mpq")),
              (std::map<std::string, Bytes>{{"data\\global\\excel\\New.txt", Text("new")},
                                            {"data\\global\\excel\\Weapons.txt", Text("better weapons")}}));
}

TEST_F(ModdingEngine, EachStateComesWithTheArchiveThatHoldsTheGamesCopy) {
    auto files = ListModFiles(dir_.path("mod"));
    ASSERT_TRUE(files);
    const std::vector<DiffEntry> diff = DiffModFiles(*files, Game());
    ASSERT_EQ(diff.size(), 3u);
    EXPECT_EQ(diff[0].state, ModState::Same);  // armor.txt, sorted without regard to case
    EXPECT_EQ(diff[0].archive, "d2data.mpq");
    EXPECT_EQ(diff[1].state, ModState::Added);
    EXPECT_EQ(diff[1].archive, "");
    EXPECT_EQ(diff[2].state, ModState::Overriding);
    EXPECT_EQ(DiffModBytes("data\\global\\excel\\Armor.txt", Text("armor"), Game()).state, ModState::Same);
    // Names match without regard to case, contents do not: "armoR" is as long as the game's
    // "armor", so only comparing the bytes tells them apart.
    EXPECT_EQ(DiffModBytes("data\\global\\excel\\Armor.txt", Text("armoR"), Game()).state, ModState::Overriding);
}

// Failures are values that say why, and nothing is replaced.
TEST_F(ModdingEngine, FailuresAreFaultsAndLeaveTheOldArchive) {
    test::WriteFile(dir_.path("patch.mpq"), std::string_view("old bytes"));
    // A POSIX file name may hold a |, so the file can be made on disk, but the pack refuses it.
    test::WriteFile(dir_.path("bad/data/a|b.txt"), std::string_view("x"));
    auto bad = PackModFolder({dir_.path("bad"), dir_.path("patch.mpq"), {}, false, {}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, FaultKind::BadInput);
    EXPECT_NE(bad.error().detail.find("character |"), std::string::npos) << bad.error().detail;
    auto nowhere = PackModFolder({dir_.path("mod"), dir_.path("no/such/folder.mpq"), {}, false, {}});
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().file, dir_.path("no/such/folder.mpq"));
    // No game archives are given, so all three mod files are to be packed; with 4 as the second
    // option they are refused as too many for a hash table.
    auto full = PackModFolder({dir_.path("mod"), dir_.path("patch.mpq"), {MpqCompression::Implode, 4}, false, {}});
    ASSERT_FALSE(full);
    EXPECT_NE(full.error().detail.find("more than a hash table"), std::string::npos);
    EXPECT_EQ(test::ReadFileText(dir_.path("patch.mpq")), "old bytes");

    // Not an archive: add and remove refuse it as it is.
    auto added = ReadAddedFile(dir_.path("mod/data/global/excel/New.txt"), "data\\New.txt");
    ASSERT_TRUE(added);
    const Status add = AddToArchive(dir_.path("patch.mpq"), {*added}, MpqCompression::Implode);
    ASSERT_FALSE(add);
    EXPECT_NE(add.error().detail.find("cannot open the archive"), std::string::npos);
    EXPECT_FALSE(RemoveFromArchive(dir_.path("patch.mpq"), {"data\\New.txt"}));
    EXPECT_EQ(test::ReadFileText(dir_.path("patch.mpq")), "old bytes");
    // The same file was read without a fault above as data\New.txt, so it is the .. in the archive
    // name that is refused here.
    EXPECT_FALSE(ReadAddedFile(dir_.path("mod/data/global/excel/New.txt"), "..\\New.txt"));
}

TEST_F(ModdingEngine, AddAndRemoveEditTheArchiveInPlace) {
    // A pack of no files is still a valid archive, which gives AddToArchive something to open.
    ASSERT_TRUE(WritePack({}, dir_.path("patch.mpq"), {}));
    auto added = ReadAddedFile(dir_.path("mod/data/global/excel/New.txt"), "data\\global\\excel\\New.txt");
    ASSERT_TRUE(added);
    std::size_t reported = 0;
    ASSERT_TRUE(AddToArchive(dir_.path("patch.mpq"), {*added}, MpqCompression::Zlib,
                             [&](std::size_t done, std::size_t) { reported = done; }));
    EXPECT_EQ(reported, 1u);
    EXPECT_EQ(StormContents(dir_.path("patch.mpq")), (std::map<std::string, Bytes>{{"data\\global\\excel\\New.txt", Text("new")}}));
    // A name that is not there does not fail the call: the other one is still removed, and the
    // missing one comes back as a fault in the result.
    auto removed = RemoveFromArchive(dir_.path("patch.mpq"), {"data\\global\\excel\\New.txt", "data\\missing.txt"});
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->removed, 1u);
    ASSERT_EQ(removed->faults.size(), 1u);
    EXPECT_EQ(removed->faults[0].kind, FaultKind::NotFound);
    EXPECT_TRUE(StormContents(dir_.path("patch.mpq")).empty());
    EXPECT_TRUE(CompactArchive(dir_.path("patch.mpq")));
}

}  // namespace
}  // namespace kq
