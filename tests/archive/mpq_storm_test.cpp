// The reader on archives StormLib wrote: every storage kind the game uses,
// at the sector boundaries.
#include <gtest/gtest.h>

#include "archive/mpq_reader.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/storm_archive.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

// StormLib's MPQ_FILE_* and MPQ_COMPRESSION_* values.
constexpr std::uint32_t Implode = 0x100, Compress = 0x200, Encrypted = 0x10000, FixKey = 0x20000;
constexpr std::uint32_t Pkware = 0x08;

// The bytes depend on the size and the text flag alone, so a failure repeats on the next run. The
// flag shifts the seed by one, which gives a text and a binary file of equal size different
// sequences.
std::vector<std::uint8_t> Content(std::size_t size, bool text) {
    std::vector<std::uint8_t> b(size);
    std::uint32_t seed = static_cast<std::uint32_t>(size) * 7 + text;
    for (auto& x : b) {
        seed = seed * 1103515245 + 12345;
        // The upper bits are used because the low bits of such a generator repeat after short
        // cycles. The phrase has 21 characters with its CR LF, so the remainder of 0 to 20 never
        // picks the closing zero.
        x = text ? static_cast<std::uint8_t>("the quick brown fox\r\n"[(seed >> 16) % 21]) : static_cast<std::uint8_t>(seed >> 16);
    }
    return b;
}

TEST(ReaderOnStormArchives, ReadsEveryStorageKindAtEverySectorBoundary) {
    struct Kind {
        const char* name;
        std::uint32_t flags;
        std::uint32_t compression;
    };
    const Kind kinds[] = {{"stored", 0, 0},
                          {"encrypted", Encrypted, 0},
                          {"imploded", Implode, 0},
                          {"imploded-encrypted", Implode | Encrypted, 0},
                          {"compressed", Compress, Pkware},
                          {"compressed-fixkey", Compress | Encrypted | FixKey, Pkware}};
    std::vector<test::StormEntry> entries;
    for (const Kind& k : kinds)
        for (std::size_t size : {1u, 4095u, 4096u, 4097u, 8192u, 100000u})
            for (bool text : {true, false}) {
                // With sectors of 4096 bytes, 4095 falls one short, 4097 spills one byte into a
                // second sector, and 100000 fills 24 sectors and leaves 1696 bytes in a partial
                // one.
                test::StormEntry e;
                e.name = std::string("data\\") + k.name + "\\f" + std::to_string(size) + (text ? ".txt" : ".bin");
                e.bytes = Content(size, text);
                e.flags = k.flags;
                e.compression = k.compression;
                entries.push_back(e);
            }
    test::TempDir dir;
    const std::string path = dir.path("storm.mpq");
    ASSERT_TRUE(test::MakeStormArchive(path, entries));

    ScopedRecordingMessageBoxes boxes;
    ArchiveHandle archive = NoHandle;
    ASSERT_EQ(OpenArchive(path, 0, 0, &archive), 1);
    for (const auto& e : entries) {
        MpqFile file = NoHandle;
        ASSERT_EQ(OpenArchiveFile(archive, e.name, 0, &file), 1) << e.name;
        // The buffer takes the size the reader reports, so a wrong size fails the comparison below
        // just as wrong bytes do.
        std::vector<std::uint8_t> bytes(GetArchiveFileSize(file, 0));
        std::uint32_t copied = 0;
        ReadArchiveFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &copied, 0);
        CloseArchiveFile(file);
        EXPECT_EQ(bytes, e.bytes) << e.name;
    }
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_NE(CloseArchive(archive), 0);
}

}  // namespace
}  // namespace kq
