// The reader against archives built byte by byte: hashing, the hash walk,
// keys, sectors, and damage.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "archive/mpq_crypt.h"
#include "archive/mpq_reader.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Bytes;
using test::MpqBuilder;

// Repeatable noise: the same seed gives the same bytes, so a failure can be run again as it was.
Bytes Pattern(std::size_t size, std::uint32_t seed = 1) {
    Bytes b(size);
    for (auto& x : b) {
        seed = seed * 1103515245 + 12345;
        x = static_cast<std::uint8_t>(seed >> 16);
    }
    return b;
}

// Writes built archives to a temporary directory, opens them and reads files back whole. Tests
// that expect a fault pass faults_ to the call themselves; Read passes no list and reports a
// failed open as nullopt.
class ReaderTest : public ::testing::Test {
protected:
    ~ReaderTest() override {
        // Lookups with NoHandle search the open archives, so one left open here could be found by
        // a later test. The members are still alive while this body runs, so the files and the
        // message recorder outlast the archives.
        for (auto h : opened_) CloseArchive(h);
    }

    // A test that needs two archives at once must give them different names, or the second would
    // be written over the first.
    ArchiveHandle Open(const Bytes& archive, const std::string& name = "a.mpq") {
        std::string path = dir_.path(name);
        test::WriteFile(path, archive);
        ArchiveHandle h = NoHandle;
        EXPECT_EQ(OpenArchive(path, 0, 0, &h), 1);
        if (h != NoHandle) opened_.push_back(h);
        return h;
    }

    // The file's content, or nullopt when the open failed.
    std::optional<Bytes> Read(ArchiveHandle h, const std::string& name) {
        MpqFile f = NoHandle;
        if (!OpenArchiveFile(h, name, 0, &f)) return std::nullopt;
        Bytes out(GetArchiveFileSize(f, 0));
        std::uint32_t copied = 0;
        // Once the open has succeeded the content must be readable in full; damage has to show up
        // at the open, not here.
        EXPECT_EQ(ReadArchiveFile(f, out.data(), static_cast<std::uint32_t>(out.size()), &copied, 0), 1);
        EXPECT_EQ(copied, out.size());
        EXPECT_EQ(CloseArchiveFile(f), 1);
        return out;
    }

    // The faults handed up, as the desktop's message boxes say them; the
    // reader itself shows nothing.
    std::vector<FaultBox> Boxes() {
        // Checked on each call, so a test that asks for the faults also proves that the reader
        // showed no message of its own.
        EXPECT_TRUE(boxes_->Shown().empty());
        std::vector<FaultBox> shown;
        for (const Fault& fault : faults_) shown.push_back(DesktopMessageFor(fault));
        return shown;
    }

    test::TempDir dir_;
    ScopedRecordingMessageBoxes boxes_;
    // Collects over the whole test. A test that loops over cases must clear it before each one.
    FaultList faults_;
    std::vector<ArchiveHandle> opened_;
};

TEST(HashFileName, MatchesKnownValuesAndFoldsOnlyLowerCaseLetters) {
    // Values every reader of the format agrees on.
    EXPECT_EQ(HashFileName("(hash table)", HashKey), 0xC3AF3770u);
    EXPECT_EQ(HashFileName("(block table)", HashKey), 0xEC83B3A3u);
    // With no characters to mix in, the hash is its own starting value.
    EXPECT_EQ(HashFileName("", HashPosition), 0x7FED7FEDu);
    EXPECT_EQ(HashFileName("data\\global\\x.txt", HashCheckA), HashFileName("DATA\\GLOBAL\\X.TXT", HashCheckA));
    // Backslash and slash hash differently, so a name written with the other kind is another name.
    EXPECT_NE(HashFileName("data\\global\\x.txt", HashCheckA), HashFileName("data/global/x.txt", HashCheckA));
    // Bytes above 0x7F are not folded.
    EXPECT_NE(HashFileName("\xe9", HashCheckA), HashFileName("\xc9", HashCheckA));
}

TEST_F(ReaderTest, FindsNamesWithoutRegardToLetterCaseButNotAcrossSlashKinds) {
    MpqBuilder b;
    b.AddStored("Data\\Global\\File.txt", {'h', 'i'});
    ArchiveHandle h = Open(b.Build());
    EXPECT_EQ(ArchiveHasFile(h, "data\\global\\file.txt"), 1);
    EXPECT_EQ(ArchiveHasFile(h, "DATA\\GLOBAL\\FILE.TXT"), 1);
    EXPECT_EQ(ArchiveHasFile(h, "data/global/file.txt"), 0);
    // NoHandle asks all the open archives, and the one opened above has the file.
    EXPECT_EQ(ArchiveHasFile(NoHandle, "data\\global\\file.txt"), 1);
    EXPECT_EQ(Read(h, "data\\global\\file.txt"), (Bytes{'h', 'i'}));
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(ReaderTest, HashWalkWrapsFromTheLastEntryToTheFirst) {
    MpqBuilder b(4);
    std::uint32_t block = b.AddBlock(test::MakeBlock({'w'}, 1, 0));
    // The slot at the name's position and the slots after it up to the end
    // hold other names; the walk must go on at entry 0.
    std::string name = "wrap.txt";
    // The table has four entries, so the start is the hash's low two bits.
    std::uint32_t start = HashFileName(name, HashPosition) & 3;
    // With a start of 2, entries 2 and 3 are taken by other names and the real entry goes to 0.
    // The check values 1 and 2 do not match this name's hashes.
    for (std::uint32_t s = start; s < 4; ++s) b.SetHashSlot(s, {1, 2, 0, block});
    b.AddHashEntry(name, block, 0);
    // From entry 0 the walk would meet all four entries without wrapping, so there would be
    // nothing to test.
    if (start == 0) GTEST_SKIP() << "name starts at entry 0";
    EXPECT_EQ(Read(Open(b.Build()), name), Bytes{'w'});
}

TEST_F(ReaderTest, FullHashTableWithoutUnusedEntryEndsAfterOneRound) {
    MpqBuilder b(8);
    std::uint32_t block = b.AddBlock(test::MakeBlock({'x'}, 1, 0));
    // All eight entries are in use and none matches, so no unused entry ends the walk. The reader
    // has to stop by itself once it is back at its start.
    for (std::uint32_t s = 0; s < 8; ++s) b.SetHashSlot(s, {s, s, 0, block});
    ArchiveHandle h = Open(b.Build());
    EXPECT_EQ(ArchiveHasFile(h, "missing.txt"), 0);
    EXPECT_FALSE(Read(h, "missing.txt"));
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(ReaderTest, FirstMatchInWalkOrderWins) {
    MpqBuilder b;
    std::uint32_t first = b.AddBlock(test::MakeBlock({'1'}, 1, 0));
    std::uint32_t second = b.AddBlock(test::MakeBlock({'2'}, 1, 0));
    // Both entries have the same name, so they start at the same position and the one added first
    // is met first.
    b.AddHashEntry("twice.txt", first);
    b.AddHashEntry("twice.txt", second);
    EXPECT_EQ(Read(Open(b.Build()), "twice.txt"), Bytes{'1'});
}

TEST_F(ReaderTest, EmptyHashTableFindsNothing) {
    // An archive with no hash entries still opens, but a lookup has no entry to start from and
    // must answer 0.
    MpqBuilder b(0);
    ArchiveHandle h = Open(b.Build());
    EXPECT_EQ(ArchiveHasFile(h, "x"), 0);
}

TEST_F(ReaderTest, EncryptedKeysComeFromTheNameAfterItsLastBackslash) {
    // 10000 bytes reach into a third sector of 4096. The first name's key comes from "secret.bin"
    // alone; the second name has no backslash, so the whole of it counts.
    Bytes content = Pattern(10000);
    MpqBuilder b;
    b.AddStored("data\\global\\deep\\secret.bin", content, true);
    b.AddStored("plain-name.bin", content, true);
    ArchiveHandle h = Open(b.Build());
    EXPECT_EQ(Read(h, "data\\global\\deep\\secret.bin"), content);
    EXPECT_EQ(Read(h, "plain-name.bin"), content);
    EXPECT_TRUE(boxes_->Shown().empty());
}

// Sectors stored raw: a whole 4096 bytes, or a last sector of exactly the
// remaining length, which carries no method byte even with flag 0x200.
struct SectorCase {
    const char* what;
    std::uint32_t fileSize;
    std::uint32_t flags;
};

// Joins the fixture with a parameter, so each case runs as a test of its own with its own
// directory and archives.
class RawSectors : public ReaderTest, public ::testing::WithParamInterface<SectorCase> {};

TEST_P(RawSectors, DecodeToTheOriginalBytes) {
    const SectorCase& c = GetParam();
    // Seeding with the size gives each size its own content.
    Bytes content = Pattern(c.fileSize, c.fileSize);
    std::vector<Bytes> sectors;
    // 9000 bytes become sectors of 4096, 4096 and 808 bytes, and 4097 bytes become 4096 and 1. The
    // min keeps the last sector from running past the content.
    for (std::size_t pos = 0; pos < content.size(); pos += 4096)
        sectors.emplace_back(content.begin() + pos, content.begin() + std::min<std::size_t>(pos + 4096, content.size()));
    MpqBuilder b;
    b.AddSectored("dir\\file.bin", c.fileSize, sectors, c.flags);
    EXPECT_EQ(Read(Open(b.Build()), "dir\\file.bin"), content) << c.what;
    EXPECT_TRUE(boxes_->Shown().empty());
}

// The flags add up: 0x100 imploded, 0x200 compressed, 0x10000 encrypted, 0x20000 fixed key. So
// 0x30200 is compressed, encrypted and with a fixed key. The fixed key takes effect only together
// with 0x200; with 0x100 the key from the name stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawSectors,
    ::testing::Values(SectorCase{"one full sector", 4096, 0x200}, SectorCase{"4097: a 1-byte second sector", 4097, 0x200},
                      SectorCase{"imploded flag, raw sectors", 9000, 0x100},
                      SectorCase{"encrypted", 9000, 0x10200}, SectorCase{"fixed key with 0x200", 9000, 0x30200},
                      SectorCase{"fixed key with 0x100 keeps the name key", 9000, 0x30100},
                      SectorCase{"one byte", 1, 0x200}));

TEST_F(ReaderTest, ReadStopsAtTheEndOfTheFile) {
    MpqBuilder b;
    b.AddStored("f", {1, 2, 3, 4, 5});
    ArchiveHandle h = Open(b.Build());
    MpqFile f = NoHandle;
    ASSERT_EQ(OpenArchiveFile(h, "f", 0, &f), 1);
    std::uint8_t buf[16] = {};
    std::uint32_t copied = 0;
    EXPECT_EQ(ReadArchiveFile(f, buf, 3, &copied, 0), 1);
    EXPECT_EQ(copied, 3u);
    // Asks for 16 bytes with two left. The read goes on where the last one stopped and writes to
    // the start of the buffer, so buf now begins with 4, 5.
    EXPECT_EQ(ReadArchiveFile(f, buf, 16, &copied, 0), 1);
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(buf[1], 5);
    // Reading at the end is a success that copies nothing; callers have to look at the count, not
    // at the return value.
    EXPECT_EQ(ReadArchiveFile(f, buf, 16, &copied, 0), 1);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(CloseArchiveFile(f), 1);
    // A handle is dead after its first close, and closing it again reports 0.
    EXPECT_EQ(CloseArchiveFile(f), 0);
}

TEST_F(ReaderTest, HandlesThatNameNothingChangeNothing) {
    EXPECT_EQ(CloseArchive(12345), 0);
    EXPECT_EQ(CloseArchiveFile(12345), 0);
    EXPECT_EQ(GetArchiveFileSize(12345, 0), 0xFFFFFFFFu);
    // Starts at a value other than NoHandle, so the check below shows that a failed open resets
    // it.
    MpqFile f = 7;
    EXPECT_EQ(OpenArchiveFile(NoHandle, "x", 0, &f), 0);
    EXPECT_EQ(f, NoHandle);
    // With no archive open there is nothing to search. This relies on the other tests having
    // closed theirs.
    EXPECT_EQ(ArchiveHasFile(NoHandle, "x"), 0);
}

TEST_F(ReaderTest, ClosingAnArchiveClosesItsOpenFilesWithANoticeEach) {
    MpqBuilder b;
    b.AddStored("a", {1});
    b.AddStored("b", {2});
    std::string path = dir_.path("c.mpq");
    test::WriteFile(path, b.Build());
    // Opened without the fixture's Open, because the test closes this archive itself and checks
    // what each close returns.
    ArchiveHandle h = NoHandle;
    ASSERT_EQ(OpenArchive(path, 0, 0, &h), 1);
    MpqFile fa = NoHandle, fb = NoHandle;
    ASSERT_EQ(OpenArchiveFile(h, "a", 0, &fa), 1);
    ASSERT_EQ(OpenArchiveFile(h, "b", 0, &fb), 1);
    // Each file still open gives one fault, and its handle dies with the archive, so the later
    // close of fa finds nothing.
    EXPECT_NE(CloseArchive(h, &faults_), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    for (const auto& box : Boxes()) {
        EXPECT_EQ(box.text, "MPQ file left open!");
        EXPECT_EQ(box.caption, "~MPQArchive()");
    }
    EXPECT_EQ(CloseArchiveFile(fa), 0);
    EXPECT_EQ(CloseArchive(h), 0);
}

TEST_F(ReaderTest, AnyArchiveLookupSkipsADamagedCopyAfterOneNotice) {
    MpqBuilder damaged;
    // Two sectors need three offsets, 12 bytes in all: 12, 4108 and 5012, each stored low byte
    // first.
    std::uint32_t block = damaged.AddSectored("x.bin", 5000, {Bytes(4096, 1), Bytes(904, 2)}, 0x200);
    // Bytes 4 and 5 are the low half of the second offset. It changes from 4108 to 65535, so
    // sector 0 seems to be 65535 - 12 = 65523 bytes long.
    damaged.Block(block).data[4] = 0xFF;  // sector 0 claims more than 4096 bytes
    damaged.Block(block).data[5] = 0xFF;
    MpqBuilder good;
    good.AddStored("x.bin", {9, 9});
    ArchiveHandle first = Open(damaged.Build(), "first.mpq");
    Open(good.Build(), "second.mpq");
    MpqFile f = NoHandle;
    // The copy in first.mpq is met first and leaves its fault in the list, yet the call succeeds
    // with the two-byte copy from second.mpq.
    ASSERT_EQ(OpenArchiveFile(NoHandle, "x.bin", 0, &f, &faults_), 1);
    EXPECT_EQ(GetArchiveFileSize(f, 0), 2u);
    CloseArchiveFile(f);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, dir_.path("first.mpq") + "\nx.bin\nAppears to be corrupt!");
    EXPECT_EQ(Boxes()[0].caption, "Notice");
    EXPECT_EQ(Boxes()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(faults_[0].kind, FaultKind::Damaged);
    EXPECT_EQ(faults_[0].file, "x.bin");
    // Asked for by its own archive, the damaged copy has no other to fall back on, and the open
    // fails.
    EXPECT_FALSE(Read(first, "x.bin"));
}

TEST_F(ReaderTest, ArchivesThatAreNotArchivesDoNotOpen) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case below changes one header field of this good archive, so a refusal can only come
    // from that field.
    Bytes good = MpqBuilder().Build();
    Bytes badSignature = good;
    badSignature[0] = 'X';
    Bytes badHeaderSize = good;
    test::PutLe32(badHeaderSize, 4, 44);
    Bytes notPowerOfTwo = good;
    // The position in the hash table is taken with a mask of count - 1, which reaches every entry
    // only when the count is a power of two.
    test::PutLe32(notPowerOfTwo, 24, 12);
    Bytes hashBeyondFile = good;
    // So close to the top of the 32-bit range that adding a table's length to it can wrap round to
    // a small number.
    test::PutLe32(hashBeyondFile, 16, 0xFFFFFF00);
    Bytes blocksBeyondFile = good;
    // 0x10000000 entries of 16 bytes are exactly 2^32 bytes, which is 0 in 32-bit arithmetic. The
    // size must be worked out in a wider type.
    test::PutLe32(blocksBeyondFile, 28, 0x10000000);
    Bytes hugeHash = good;
    // This is a power of two, so it passes that check, but at 16 bytes an entry it asks for 2^35
    // bytes.
    test::PutLe32(hugeHash, 24, 0x80000000);
    for (const Case& c : {Case{"empty", {}}, Case{"short header", Bytes(good.begin(), good.begin() + 20)},
                          Case{"signature", badSignature}, Case{"header size", badHeaderSize},
                          Case{"hash count not a power of two", notPowerOfTwo},
                          Case{"hash table beyond the file", hashBeyondFile},
                          Case{"block table beyond the file", blocksBeyondFile}, Case{"huge hash table", hugeHash}}) {
        std::string path = dir_.path("bad.mpq");
        test::WriteFile(path, c.bytes);
        // Set beforehand, so that the check for NoHandle proves the failed open wrote to it.
        ArchiveHandle h = 5;
        EXPECT_EQ(OpenArchive(path, 0, 0, &h), 0) << c.what;
        EXPECT_EQ(h, NoHandle) << c.what;
    }
    ArchiveHandle h = 5;
    EXPECT_EQ(OpenArchive(dir_.path("missing.mpq"), 0, 0, &h), 0);
    EXPECT_TRUE(boxes_->Shown().empty());
}

// Damage inside a file is reported with the corrupt-file notice and the
// open fails; nothing is read outside the archive.
TEST_F(ReaderTest, DamagedFilesAreReportedAsCorrupt) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the builder and the block's index as arguments.
        void (*damage)(MpqBuilder&, std::uint32_t block);
    };
    // The intact block is a 12-byte offset table (12, 4108, 4119), 4096 raw bytes and an 11-byte
    // sector. Writing 0x3000 at byte 8 makes the second sector 12288 - 4108 = 8180 bytes long,
    // over the limit of 4096. Writing 8204 makes it exactly 4096 long, but past the 4119 bytes
    // stored. The method byte is at 12 + 4096.
    const Case cases[] = {
        {"block index beyond the block table", [](MpqBuilder& b, std::uint32_t) { b.AddHashEntry("f.bin", 99, {}); }},
        {"data offset beyond the file", [](MpqBuilder& b, std::uint32_t i) { b.Block(i).offsetOverride = 0x7FFFFFF0; }},
        {"stored size beyond the file", [](MpqBuilder& b, std::uint32_t i) { b.Block(i).storedSizeOverride = 0x100000; }},
        {"file size beyond what the sectors can hold",
         [](MpqBuilder& b, std::uint32_t i) { b.Block(i).fileSize = 0x40000000; }},
        {"offset table larger than the stored data",
         [](MpqBuilder& b, std::uint32_t i) { b.Block(i).storedSizeOverride = 8; }},
        {"sector longer than 4096", [](MpqBuilder& b, std::uint32_t i) { test::PutLe32(b.Block(i).data, 8, 0x3000); }},
        {"sectors running past the stored size",
         [](MpqBuilder& b, std::uint32_t i) { test::PutLe32(b.Block(i).data, 8, 4096 + 12 + 4096); }},
        {"sector that decodes to fewer bytes than it holds", [](MpqBuilder&, std::uint32_t) {}},
        {"unknown method byte", [](MpqBuilder& b, std::uint32_t i) { b.Block(i).data[12 + 4096] = 0x02; }},
        {"no method at all", [](MpqBuilder& b, std::uint32_t i) { b.Block(i).data[12 + 4096] = 0x00; }},
        {"stored file with a size unlike its data", [](MpqBuilder& b, std::uint32_t) {
             std::uint32_t s = b.AddBlock(test::MakeBlock({1, 2, 3}, 4, 0));
             b.AddHashEntry("f.bin", s, {});
         }},
    };
    for (const Case& c : cases) {
        // The fault list lives as long as the fixture, and each case expects exactly one.
        faults_.clear();
        MpqBuilder b;
        // Two sectors: a raw one, then 10 bytes said to be imploded into 11
        // (whose stream is not valid, so it decodes short).
        Bytes second(11, 0);
        // The last sector should decode to 10 bytes and holds 11, so it is not taken as raw and
        // this first byte is read as its method.
        second[0] = 0x08;
        std::uint32_t block = b.AddBlock(test::MakeBlock({}, 4096 + 10, 0x200));
        {
            // AddSectored also makes a hash entry, so the sectors are laid out in a separate
            // builder and only the data is copied. That leaves the name free in b, and a case that
            // adds its own entry for f.bin gets in ahead of the normal one.
            MpqBuilder scratch;
            scratch.AddSectored("f.bin", 4096 + 10, {Bytes(4096, 7), second}, 0x200);
            b.Block(block).data = scratch.Block(0).data;
        }
        // The damaged entry comes first in the walk.
        c.damage(b, block);
        b.AddHashEntry("f.bin", block);
        std::string path = dir_.path("d.mpq");
        test::WriteFile(path, b.Build());
        ArchiveHandle h = NoHandle;
        // The damage concerns one file's block or entry, so opening the archive must still
        // succeed.
        ASSERT_EQ(OpenArchive(path, 0, 0, &h), 1) << c.what;
        MpqFile f = NoHandle;
        EXPECT_EQ(OpenArchiveFile(h, "f.bin", 0, &f, &faults_), 0) << c.what;
        ASSERT_EQ(Boxes().size(), 1u) << c.what;
        EXPECT_EQ(Boxes()[0].text, path + "\nf.bin\nAppears to be corrupt!") << c.what;
        CloseArchive(h);
    }
}

// Every prefix of a real archive either fails to open or opens and then
// reads each file correctly or reports it; never more.
TEST_F(ReaderTest, TruncatedArchivesNeverReadPastTheirEnd) {
    MpqBuilder b;
    Bytes text = Pattern(5000, 3);
    b.AddStored("stored.bin", text);
    b.AddStored("dir\\enc.bin", text, true);
    std::vector<Bytes> sectors = {Bytes(text.begin(), text.begin() + 4096), Bytes(text.begin() + 4096, text.end())};
    b.AddSectored("sect.bin", 5000, sectors, 0x10200);
    // Tables first, so that cutting the archive cuts file data.
    b.tablesFirst = true;
    Bytes whole = b.Build();
    // Steps of 61 bytes make the cuts fall at changing places inside tables, offsets and sectors
    // without trying every length.
    for (std::size_t length = 0; length < whole.size(); length += 61) {
        Bytes cut(whole.begin(), whole.begin() + length);
        std::string path = dir_.path("t.mpq");
        test::WriteFile(path, cut);
        ArchiveHandle h = NoHandle;
        // A cut inside the header or the tables may already stop the archive from opening, which
        // is a correct outcome here.
        if (!OpenArchive(path, 0, 0, &h)) continue;
        for (const char* name : {"stored.bin", "dir\\enc.bin", "sect.bin"}) {
            auto content = Read(h, name);
            // A file that lost bytes must fail to open. One that opens has to give all 5000 bytes
            // unchanged, so partial content is an error too.
            if (content) {
                EXPECT_EQ(*content, text) << name << " at length " << length;
            }
        }
        CloseArchive(h);
    }
}

}  // namespace
}  // namespace kq
