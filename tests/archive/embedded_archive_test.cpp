// Archives inside other files: the header at a 512-byte boundary after other
// data opens as the game's own reader opens it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/mpq_reader.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The generator is seeded by the caller and its output is fixed by the C++ standard, so a given
// size and seed give the same bytes on each run and a failure can be reproduced.
Bytes Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(random());
    return b;
}

// A failed open gives an empty vector. No entry in the test is empty, so the comparison there
// reports it as a mismatch.
Bytes ReadWith(ArchiveHandle archive, const std::string& name) {
    MpqFile file = NoHandle;
    if (!OpenArchiveFile(archive, name, 0, &file)) return {};
    Bytes bytes(GetArchiveFileSize(file, 0));
    std::uint32_t copied = 0;
    ReadArchiveFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &copied, 0);
    CloseArchiveFile(file);
    return bytes;
}

TEST(EmbeddedArchive, AHeaderAtA512ByteBoundaryAfterOtherDataOpens) {
    test::TempDir dir;
    const std::vector<test::StormEntry> entries{
        {"data\\global\\excel\\a.txt", Noise(6000, 1), 0x80000100},
        {"data\\b.bin", Noise(10000, 2), 0x80000200, 0x02},
        {"data\\c.bin", Noise(300, 3), 0x80030200, 0x08},  // encrypted, key by position
        {"data\\d.bin", Noise(5000, 4), 0}};
    ASSERT_TRUE(test::MakeStormArchive(dir.path("plain.mpq"), entries));
    const Bytes archive = test::ReadFileBytes(dir.path("plain.mpq"));
    // One, two and eight times 512, so the header is met at the first boundary past the start and
    // also further on.
    for (std::size_t preamble : {512u, 1024u, 4096u}) {
        SCOPED_TRACE(preamble);
        Bytes file = Noise(preamble, static_cast<unsigned>(preamble));
        // A signature off the boundaries is not a header.
        file[100] = 'M', file[101] = 'P', file[102] = 'Q', file[103] = 0x1A;
        // The archive goes in whole and unchanged, so its header sits at offset preamble while
        // positions stored inside it still count from that header.
        file.insert(file.end(), archive.begin(), archive.end());
        const std::string path = dir.path("embedded" + std::to_string(preamble) + ".exe");
        test::WriteFile(path, file);
        ArchiveHandle handle = NoHandle;
        ASSERT_TRUE(OpenArchive(path, 0, 0, &handle));
        // The reference reader opens the same embedded file first: a mismatch there points at the
        // test file, one on the last line at the reader under test.
        for (const auto& e : entries) {
            const auto storm = test::StormReadFile(path, e.name);
            ASSERT_TRUE(storm) << e.name;
            EXPECT_TRUE(*storm == e.bytes) << e.name;
            EXPECT_TRUE(ReadWith(handle, e.name) == *storm) << e.name;
        }
        CloseArchive(handle);
    }
}

TEST(EmbeddedArchive, AFileWithNoHeaderAtAnyBoundaryIsRefused) {
    test::TempDir dir;
    ASSERT_TRUE(test::MakeStormArchive(dir.path("plain.mpq"), {{"data\\a.txt", Noise(600, 5), 0x80000100}}));
    const Bytes archive = test::ReadFileBytes(dir.path("plain.mpq"));
    // Offsets 700 and 513 both miss the multiples of 512. A preamble of 0 stands for no archive:
    // 9000 bytes of noise, with boundaries from 0 to 8704 to look at.
    const struct {
        const char* name;
        std::size_t preamble;
    } cases[] = {{"off a boundary", 700}, {"one byte late", 513}, {"noise only", 0}};
    for (const auto& c : cases) {
        Bytes file = Noise(c.preamble ? c.preamble : 9000, 6);
        if (c.preamble) file.insert(file.end(), archive.begin(), archive.end());
        const std::string path = dir.path(std::string(c.name) + ".bin");
        test::WriteFile(path, file);
        // Starts at an arbitrary value so that the check below shows the failed open itself
        // setting NoHandle.
        ArchiveHandle handle = 123;
        EXPECT_FALSE(OpenArchive(path, 0, 0, &handle)) << c.name;
        EXPECT_EQ(handle, NoHandle) << c.name;
    }
}

}  // namespace
}  // namespace kq
