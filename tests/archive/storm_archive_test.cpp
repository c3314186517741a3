// The StormLib helper is the oracle of the archive tests, so it is checked
// here against StormLib reading its output back and against the header bytes
// on disk.
#include "tests/support/storm_archive.h"

#include <StormLib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/byte_reader.h"
#include "tests/support/temp_dir.h"

namespace kq::test {
namespace {

// Runs of a counter with a little noise: implode shrinks it, but not to nothing.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = ((seed >> 16) & 7) == 0 ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(i / 32);
    }
    return bytes;
}

// The block flags StormLib reports for a file, or 0 when it cannot say.
std::uint32_t StoredFlags(const std::string& archivePath, const std::string& name) {
    HANDLE archive = nullptr;
    if (!SFileOpenArchive(archivePath.c_str(), 0, MPQ_OPEN_READ_ONLY, &archive)) return 0;
    DWORD flags = 0;
    HANDLE file = nullptr;
    if (SFileOpenFileEx(archive, name.c_str(), SFILE_OPEN_FROM_MPQ, &file)) {
        SFileGetFileInfo(file, SFileInfoFlags, &flags, sizeof(flags), nullptr);
        SFileCloseFile(file);
    }
    SFileCloseArchive(archive);
    return flags;
}

TEST(StormArchive, RoundTripsEveryStorageKindWithTheFlagsAsked) {
    TempDir dir;
    const std::string path = dir.path("kinds.mpq");
    std::vector<StormEntry> entries = {
        {"data\\stored.bin", Pattern(5000, 1), 0, 0},
        {"data\\imploded.bin", Pattern(10000, 2), MPQ_FILE_IMPLODE, 0},
        {"data\\one-sector.bin", Pattern(4096, 3), MPQ_FILE_IMPLODE, 0},
        {"data\\sector-and-a-byte.bin", Pattern(4097, 4), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_PKWARE},
        {"data\\encrypted.bin", Pattern(4099, 5), MPQ_FILE_ENCRYPTED, 0},
        {"data\\fixed-key.bin", Pattern(9000, 6), MPQ_FILE_COMPRESS | MPQ_FILE_ENCRYPTED | MPQ_FILE_FIX_KEY,
         MPQ_COMPRESSION_PKWARE},
        {"data\\huffman-after-implode.bin", Pattern(9000, 7), MPQ_FILE_COMPRESS, MPQ_COMPRESSION_HUFFMANN,
         MPQ_COMPRESSION_PKWARE},
    };
    ASSERT_TRUE(MakeStormArchive(path, entries));

    for (const StormEntry& entry : entries) {
        EXPECT_EQ(StormReadFile(path, entry.name), entry.bytes) << entry.name;
        EXPECT_EQ(StoredFlags(path, entry.name), MPQ_FILE_EXISTS | entry.flags) << entry.name;
    }
    EXPECT_EQ(StormReadFile(path, "data\\missing.bin"), std::nullopt);

    std::vector<std::string> listed = StormListFiles(path);
    std::vector<std::string> expected = {"(listfile)"};
    for (const StormEntry& entry : entries) expected.push_back(entry.name);
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    const std::string extracted = dir.path("imploded.bin");
    ASSERT_TRUE(StormExtractFile(path, "data\\imploded.bin", extracted));
    EXPECT_EQ(ReadFileBytes(extracted), entries[1].bytes);

    // The layout the game's archives have: header of 32 bytes at offset 0,
    // format version 1 (stored as 0), sectors of 512 << 3 bytes.
    const std::vector<std::uint8_t> raw = ReadFileBytes(path);
    ASSERT_GE(raw.size(), 32u);
    EXPECT_EQ(LoadLe32(&raw[0]), 0x1A51504Du);
    EXPECT_EQ(LoadLe32(&raw[4]), 32u);
    EXPECT_EQ(LoadLe16(&raw[12]), 0u);
    EXPECT_EQ(LoadLe16(&raw[14]), 3u);
}

TEST(StormArchive, HashTableSizeAndListFileAreAsAsked) {
    TempDir dir;
    const std::vector<StormEntry> entries = {
        {"b\\two.txt", {'t', 'w', 'o'}}, {"a\\one.txt", {'o', 'n', 'e'}}, {"c.txt", {'c'}}, {"d.txt", {}}};

    // A hash table the four files fill completely, and no list file.
    const std::string bare = dir.path("bare.mpq");
    ASSERT_TRUE(MakeStormArchive(bare, entries, false, 4));
    const std::vector<std::uint8_t> raw = ReadFileBytes(bare);
    ASSERT_GE(raw.size(), 32u);
    EXPECT_EQ(LoadLe32(&raw[24]), 4u);
    EXPECT_EQ(LoadLe32(&raw[28]), 4u);
    EXPECT_EQ(StormReadFile(bare, "(listfile)"), std::nullopt);
    EXPECT_EQ(StormReadFile(bare, "c.txt"), std::vector<std::uint8_t>{'c'});
    EXPECT_EQ(StormReadFile(bare, "d.txt"), std::vector<std::uint8_t>{});
    std::vector<std::string> listed = StormListFiles(bare);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"File00000000.xxx", "File00000001.xxx", "File00000002.xxx",
                                                "File00000003.xxx"}));

    EXPECT_FALSE(MakeStormArchive(dir.path("odd.mpq"), entries, true, 12));
    EXPECT_FALSE(MakeStormArchive(dir.path("small.mpq"), entries, true, 4));  // no room for the list file

    // The default: 16 entries, and a list file of sorted CR LF lines.
    const std::string listed16 = dir.path("listed.mpq");
    ASSERT_TRUE(MakeStormArchive(listed16, entries));
    EXPECT_EQ(LoadLe32(&ReadFileBytes(listed16)[24]), 16u);
    const std::string text = "a\\one.txt\r\nb\\two.txt\r\nc.txt\r\nd.txt\r\n";
    EXPECT_EQ(StormReadFile(listed16, "(listfile)"), std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace
}  // namespace kq::test
