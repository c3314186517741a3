// The reader on archives as modding tools write and edit them today: zlib
// and bzip2 sectors, StormLib's own list file, deleted hash entries; and on
// archives whose tables claim more than they hold.
#include <StormLib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "archive/list_file.h"
#include "archive/mpq_crypt.h"
#include "archive/mpq_reader.h"
#include "platform/byte_reader.h"
#include "platform/fault_text.h"
#include "platform/headless/recording_message_box.h"
#include "platform/memory.h"
#include "tests/support/mpq_builder.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using test::Bytes;

// The same seed gives the same bytes. Text draws on 21 characters, the literal without its closing
// 0, and so packs well; the other form is noise that hardly packs. Both use the upper half of the
// seed because the low bits of such a generator repeat after short periods.
Bytes Pattern(std::size_t size, std::uint32_t seed, bool text) {
    Bytes b(size);
    for (auto& x : b) {
        seed = seed * 1103515245 + 12345;
        x = text ? static_cast<std::uint8_t>("modding tools write\r\n"[(seed >> 16) % 21]) : static_cast<std::uint8_t>(seed >> 16);
    }
    return b;
}

// A 16-bit sound: a slow wave with a little noise, so that ADPCM has work.
Bytes Wave(std::size_t samples, std::uint32_t seed) {
    Bytes b(samples * 2);
    for (std::size_t i = 0; i < samples; ++i) {
        seed = seed * 1103515245 + 12345;
        // The wave rises by 296 a sample and drops back about every 108 samples. With the noise
        // the value lies between -16000 and 16247, so it fits in 16 signed bits.
        const int value = static_cast<int>((i * 37) % 4000) * 8 - 16000 + static_cast<int>((seed >> 16) & 255);
        // Low byte first: -16000 is 0xC180 and is stored as 0x80, 0xC1.
        b[2 * i] = static_cast<std::uint8_t>(value);
        b[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return b;
}

// The file's bytes as our reader gives them, or nothing.
std::optional<Bytes> ReadWithReader(ArchiveHandle archive, const std::string& name) {
    MpqFile file = NoHandle;
    if (!OpenArchiveFile(archive, name, 0, &file)) return std::nullopt;
    Bytes bytes(GetArchiveFileSize(file, 0));
    std::uint32_t copied = 0;
    // The return value is not looked at; the count of copied bytes decides. The file is closed
    // before that check, so a short read leaves no file open in the archive.
    ReadArchiveFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &copied, 0);
    CloseArchiveFile(file);
    if (copied != bytes.size()) return std::nullopt;
    return bytes;
}

// Every file the archive's list file names, read by us and by StormLib;
// the names listed must be exactly `expected`.
void ExpectEveryListedFileReadsAsStormLibReadsIt(const std::string& path, std::vector<std::string> expected) {
    // Must exist before the archive is opened, so that a message from the reader is recorded and
    // can be quoted when an expectation fails.
    ScopedRecordingMessageBoxes boxes;
    ArchiveHandle archive = NoHandle;
    // A failed ASSERT leaves only this helper, and the calling test goes on. ASSERT also needs a
    // function that returns void.
    ASSERT_EQ(OpenArchive(path, 0, 0, &archive), 1);
    const std::optional<Bytes> listFile = ReadWithReader(archive, "(listfile)");
    ASSERT_TRUE(listFile) << (boxes->Shown().empty() ? "" : boxes->Shown()[0].text);
    std::vector<std::string> listed = SplitListFile(*listFile);
    // The order of names in the list file is not part of the check, so both sides are sorted
    // before they are compared.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    for (const std::string& name : listed) {
        const std::optional<Bytes> ours = ReadWithReader(archive, name);
        const std::optional<Bytes> theirs = test::StormReadFile(path, name);
        ASSERT_TRUE(theirs) << name;
        ASSERT_TRUE(ours) << name << ": " << (boxes->Shown().empty() ? "" : boxes->Shown().back().text);
        // Compared as a bool so that a mismatch prints the file's name rather than two byte
        // vectors.
        EXPECT_TRUE(*ours == *theirs) << name;
    }
    EXPECT_TRUE(boxes->Shown().empty());
    CloseArchive(archive);
}

TEST(ModernArchives, ZlibBzip2AndWaveSectorsReadAsStormLibReadsThem) {
    struct Kind {
        const char* name;
        std::uint32_t flags;
        std::uint32_t compression;
        // Set for the wave kinds alone: their first sector is packed with zlib, the later ones
        // with the method in compression.
        std::optional<std::uint32_t> firstSector;
        bool wave;
    };
    // Encryption with the key that also depends on where the block lies and how long the file is.
    constexpr std::uint32_t Encrypted = MPQ_FILE_ENCRYPTED | MPQ_FILE_FIX_KEY;
    // Compression values are bits, so a combined kind such as huffman-zlib makes the reader undo
    // two methods in a row on one sector.
    const Kind kinds[] = {
        {"zlib", MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ZLIB, std::nullopt, false},
        {"zlib-encrypted", MPQ_FILE_COMPRESS | Encrypted, MPQ_COMPRESSION_ZLIB, std::nullopt, false},
        {"bzip2", MPQ_FILE_COMPRESS, MPQ_COMPRESSION_BZIP2, std::nullopt, false},
        {"huffman-zlib", MPQ_FILE_COMPRESS, MPQ_COMPRESSION_HUFFMANN | MPQ_COMPRESSION_ZLIB, std::nullopt, false},
        {"pkware-bzip2", MPQ_FILE_COMPRESS, MPQ_COMPRESSION_PKWARE | MPQ_COMPRESSION_BZIP2, std::nullopt, false},
        {"wave-mono", MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ADPCM_MONO | MPQ_COMPRESSION_HUFFMANN, MPQ_COMPRESSION_ZLIB,
         true},
        {"wave-stereo", MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ADPCM_STEREO | MPQ_COMPRESSION_HUFFMANN,
         MPQ_COMPRESSION_ZLIB, true},
        {"wave-zlib", MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ADPCM_STEREO | MPQ_COMPRESSION_ZLIB, MPQ_COMPRESSION_ZLIB,
         true},
    };
    std::vector<test::StormEntry> entries;
    std::vector<std::string> names;
    std::uint32_t seed = 1;
    // The sizes lie just below, at and just above one 4096-byte sector; 20000 bytes are four such
    // sectors and 3616 bytes more. The five plain kinds give 50 files, the three wave kinds nine.
    for (const Kind& k : kinds)
        for (std::size_t size : {1u, 4095u, 4096u, 4097u, 20000u})
            for (bool text : {true, false}) {
                // Wave data has no text form, and the two sizes below 4096 are left out.
                if (k.wave && (text || size < 4096)) continue;
                test::StormEntry e;
                e.name = std::string("data\\") + k.name + "\\f" + std::to_string(size) + (text ? ".txt" : ".bin");
                // Wave counts samples of two bytes, so an odd size rounds down: 4097 gives 4096
                // bytes. The seed goes up once for each file, so no two files share one.
                e.bytes = k.wave ? Wave(size / 2, ++seed) : Pattern(size, ++seed, text);
                e.flags = k.flags;
                e.compression = k.compression;
                e.firstSectorCompression = k.firstSector;
                entries.push_back(e);
                names.push_back(e.name);
            }
    test::TempDir dir;
    const std::string path = dir.path("modern.mpq");
    ASSERT_TRUE(test::MakeStormArchive(path, entries, true, 0, test::StormDefaultListfile));
    ExpectEveryListedFileReadsAsStormLibReadsIt(path, names);

    // The lossless kinds also give back what was packed.
    ScopedRecordingMessageBoxes boxes;
    ArchiveHandle archive = NoHandle;
    ASSERT_EQ(OpenArchive(path, 0, 0, &archive), 1);
    for (const test::StormEntry& e : entries) {
        // ADPCM loses detail, so a wave file cannot be compared with what was packed, only with
        // what StormLib decodes.
        if (e.name.find("wave") == std::string::npos) {
            EXPECT_EQ(ReadWithReader(archive, e.name), e.bytes) << e.name;
        }
    }
    CloseArchive(archive);
}

// The hash entries of an archive, decrypted, as block indexes.
std::vector<std::uint32_t> HashBlockIndexes(const std::string& path) {
    const Bytes raw = test::ReadFileBytes(path);
    // The header must start at byte 0 of the file. The hash table's position is at byte 16 and its
    // entry count at byte 24.
    const std::uint32_t offset = LoadLe32(&raw[16]);
    const std::uint32_t count = LoadLe32(&raw[24]);
    std::vector<std::uint32_t> words(count * 4);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = LoadLe32(&raw[offset + 4 * i]);
    // The table is encrypted as one run of words under a key made from its own fixed name, so it
    // has to be decrypted whole before an entry can be read.
    DecryptWords(words, HashFileName("(hash table)", HashKey));
    std::vector<std::uint32_t> indexes;
    // An entry is four words and the last is the block index. 0xFFFFFFFF there marks an entry that
    // was never used, 0xFFFFFFFE a deleted one.
    for (std::uint32_t i = 0; i < count; ++i) indexes.push_back(words[4 * i + 3]);
    return indexes;
}

// A lookup has to step over a deleted entry and may stop only at one that was never used. If it
// stopped at the deleted one, files placed further along the same walk would be lost.
TEST(ModernArchives, FilesBehindDeletedHashEntriesAreFound) {
    // A small hash table, nearly full, so that names share walks.
    std::vector<test::StormEntry> entries;
    for (int i = 0; i < 13; ++i)
        entries.push_back({"data\\file" + std::to_string(i) + ".txt", Pattern(3000 + 100 * i, i, true),
                           MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ZLIB});
    test::TempDir dir;
    const std::string path = dir.path("edited.mpq");
    // The 13 files and the list file take at least 14 of the 16 hash entries asked for, so walks
    // run into each other.
    ASSERT_TRUE(test::MakeStormArchive(path, entries, true, 16, test::StormDefaultListfile));
    std::vector<std::string> removed;
    // Removes the seven files with even numbers. file4.txt then comes back with other content and
    // another compression, so a stale block would show up as wrong bytes.
    for (int i = 0; i < 13; i += 2) removed.push_back(entries[i].name);
    std::vector<test::StormEntry> added = {
        {"data\\file4.txt", Pattern(5000, 99, true), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_BZIP2},
        {"data\\new.txt", Pattern(70, 98, true), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_ZLIB},
    };
    ASSERT_TRUE(test::StormEditArchive(path, removed, added));
    const std::vector<std::uint32_t> indexes = HashBlockIndexes(path);
    // Without a deleted entry in the table the rest of the test would pass without testing
    // anything.
    ASSERT_NE(std::count(indexes.begin(), indexes.end(), 0xFFFFFFFEu), 0) << "StormLib left no deleted entry";

    std::vector<std::string> remaining = {"data\\file4.txt", "data\\new.txt"};
    for (int i = 1; i < 13; i += 2) remaining.push_back(entries[i].name);
    ExpectEveryListedFileReadsAsStormLibReadsIt(path, remaining);

    ScopedRecordingMessageBoxes boxes;
    ArchiveHandle archive = NoHandle;
    ASSERT_EQ(OpenArchive(path, 0, 0, &archive), 1);
    for (const std::string& name : removed) {
        // file4.txt was added again and so exists; the other removed names must not be found
        // through what their entries left behind.
        if (name != "data\\file4.txt") {
            EXPECT_EQ(ArchiveHasFile(archive, name), 0) << name;
        }
    }
    CloseArchive(archive);
}

// Runs one damaged file through the reader and checks three things together: the open fails with a
// single fault, memory use stays within the archive's size, and everything taken is given back.
class DamagedTables : public ::testing::Test {
protected:
    // Opens the archive, tries the file, and gives the one fault it hands up,
    // as the desktop's message box says it.
    std::string OpenFailsWith(const Bytes& archiveBytes, const std::string& name) {
        const std::string path = dir_.path("a.mpq");
        test::WriteFile(path, archiveBytes);
        ArchiveHandle archive = NoHandle;
        // The damage sits in one file's block, so the archive itself still opens. EXPECT is used
        // because ASSERT cannot be used in a function that returns a string.
        EXPECT_EQ(OpenArchive(path, 0, 0, &archive), 1);
        boxes_->Clear();
        // Reset after the archive is open, so that its tables do not count towards the peak
        // measured for opening the file.
        ResetPeakBytesOutstanding();
        const std::int64_t before = BytesOutstanding();
        MpqFile file = NoHandle;
        FaultList faults;
        EXPECT_EQ(OpenArchiveFile(archive, name, 0, &file, &faults), 0);
        // Nothing beyond what the archive's bytes could justify.
        EXPECT_LE(PeakBytesOutstanding() - before, static_cast<std::int64_t>(archiveBytes.size()));
        EXPECT_EQ(BytesOutstanding(), before);
        CloseArchive(archive);
        // The two early returns give a text that matches no expected message, so the caller's
        // comparison fails and shows what went wrong.
        if (!boxes_->Shown().empty()) return "the reader showed a message";
        if (faults.size() != 1) return "faults: " + std::to_string(faults.size());
        const FaultBox box = DesktopMessageFor(faults[0]);
        EXPECT_EQ(box.caption, "Notice");
        EXPECT_EQ(box.icon, MessageIcon::Warning);
        // The message begins with the archive's path, which lies in a temporary directory. Cutting
        // it off lets the expected texts be constants.
        return box.text.substr(path.size());
    }

    test::TempDir dir_;
    ScopedRecordingMessageBoxes boxes_;
};

TEST_F(DamagedTables, FileClaimingFourGibibytesIsDamagedWithoutBeingAllocated) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        // An empty optional here or in offset leaves that field of the block as the builder
        // computes it.
        std::optional<std::uint32_t> storedSize;
        std::optional<std::uint32_t> offset;
    };
    // A size of 0xFFFFFFFF means 1048576 sectors of 4096 bytes, whose offset table alone would
    // take 4 * 1048577 = 4194308 bytes. The block holds 64, so the claim can be refused before
    // anything is allocated.
    const Case cases[] = {
        {"sectored, stored size past the archive", 0x200, 0x00400000, std::nullopt},
        {"sectored, offset past the archive", 0x200, std::nullopt, 0x7FFFFF00},
        {"sectored, stored size inside the archive", 0x200, std::nullopt, std::nullopt},
        {"imploded, encrypted", 0x10100, std::nullopt, std::nullopt},
        {"stored as is", 0, 0xFFFFFFFF, std::nullopt},
        {"stored as is, size inside the archive", 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        test::MpqBuilder b;
        test::BuiltBlock block = test::MakeBlock(Bytes(64, 0x11), 0xFFFFFFFF, c.flags);
        block.storedSizeOverride = c.storedSize;
        block.offsetOverride = c.offset;
        b.AddHashEntry("big.bin", b.AddBlock(block));
        const Bytes archive = b.Build();
        // OpenFailsWith allows as much memory as the archive has bytes, so a small archive keeps
        // that limit tight.
        ASSERT_LT(archive.size(), 1024u);
        EXPECT_EQ(OpenFailsWith(archive, "big.bin"), "\nbig.bin\nAppears to be corrupt!") << c.what;
    }
}

// The message names the method instead of calling the file corrupt. 0x12 stands for LZMA as a
// whole value, not for bzip2 with zlib. In 0x22 the sparse bit decides although the zlib bit is
// set too, and in 0x0C the unknown bit 0x04 outweighs the known 0x08.
TEST_F(DamagedTables, MethodsThisReaderCannotUndoAreNamed) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x12, "LZMA (method 0x12)"},
        {0x20, "sparse (method 0x20)"},
        {0x22, "sparse (method 0x22)"},
        {0x04, "unknown (method 0x04)"},
        {0x0C, "unknown (method 0x0C)"},
    };
    for (const auto& [method, named] : cases) {
        test::MpqBuilder b;
        // 40 bytes are fewer than the 100 the sector must decode to, so it counts as packed and
        // its first byte is taken as the method.
        Bytes sector(40, 0x55);
        sector[0] = method;
        b.AddSectored("f.bin", 100, {sector}, 0x200);
        EXPECT_EQ(OpenFailsWith(b.Build(), "f.bin"),
                  std::string("\nf.bin\nIs compressed with a method this program cannot read: ") + named);
    }
}

}  // namespace
}  // namespace kq
