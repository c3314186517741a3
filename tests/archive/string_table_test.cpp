/*
 * Checks the loading of .tbl string tables, first from bytes in memory and then from files at
 * start-up. TblBuilder lays out a small table, tests bend one part of it, and Load passes the
 * bytes to StringTable::FromBytes, whose entries, offsets and faults are then compared. Problems
 * come back in the table's fault list without a message box, and DesktopMessageFor turns a fault
 * into the text to show. The start-up tests change process-wide state, so their fixture sets it
 * before each test and resets it afterwards.
 */
#include "archive/string_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamefiles/archive_set.h"
#include "gamefiles/locator.h"
#include "gamefiles/startup_string_tables.h"
#include "platform/fault_text.h"
#include "platform/files.h"
#include "platform/headless/recording_message_box.h"
#include "tests/support/temp_dir.h"

namespace kq {
namespace {

// Builds a .tbl byte by byte. Entry texts are given as positions inside the
// text block; the header fields follow from the parts unless overridden.
struct TblBuilder {
    // Positions are signed and relative to the text block, so -1 names the byte just before it;
    // Build turns them into offsets from the start of the file.
    struct Entry {
        std::uint8_t used;
        std::int64_t keyAt;
        std::int64_t stringAt;
    };
    std::vector<std::uint16_t> indices;
    std::vector<Entry> entries;
    std::string text;
    std::string gap;  // bytes between the entries and the text block
    // Set only to make a header field disagree with the real contents; the arrays and text are
    // still written in full.
    std::optional<std::uint16_t> indexCount;
    std::optional<std::uint32_t> entryCount, textOffset, fileSize;

    // The header takes 21 bytes (2 + 2 + 4 + 1 + 4 + 4 + 4), an index 2 and an entry 17. Two
    // indices and three entries put the text at 21 + 4 + 51 = 76.
    std::uint32_t TextAt() const {
        return static_cast<std::uint32_t>(21 + 2 * indices.size() + 17 * entries.size() +
                                          gap.size());
    }

    std::vector<std::uint8_t> Build() const {
        std::vector<std::uint8_t> out;
        auto put = [&](std::uint64_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
            }
        };
        const std::uint32_t textAt = TextAt();
        put(0xA5A5, 2);  // fields the loader does not read
        put(indexCount.value_or(static_cast<std::uint16_t>(indices.size())), 2);
        put(entryCount.value_or(static_cast<std::uint32_t>(entries.size())), 4);
        put(0xA5, 1);
        put(textOffset.value_or(textAt), 4);
        put(0xA5A5A5A5, 4);
        put(fileSize.value_or(static_cast<std::uint32_t>(textAt + text.size())), 4);
        for (std::uint16_t index : indices) put(index, 2);
        for (const Entry& entry : entries) {
            put(entry.used, 1);
            put(0xA5A5, 2);
            put(0xA5A5A5A5, 4);
            // Uses the real text position even when textOffset is overridden, so that such a case
            // breaks the header alone. A position before the file wraps: 76 - 1000 becomes
            // 4294966372.
            put(static_cast<std::uint32_t>(textAt + entry.keyAt), 4);
            put(static_cast<std::uint32_t>(textAt + entry.stringAt), 4);
            put(0xA5A5, 2);
        }
        out.insert(out.end(), gap.begin(), gap.end());
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }
};

// Two indices, two used entries around an unused one whose offsets point
// nowhere; the last string has no terminator in the file.
TblBuilder SmallTable() {
    TblBuilder tbl;
    tbl.indices = {3, 0xBEEF};
    // The length is given because the text holds zeros. The 20 bytes put key1 at 0, Hello at 5, k2
    // at 11 and World at 14, with the literal's closing zero as the last byte.
    tbl.text = std::string("key1\0Hello\0k2\0World", 20);
    tbl.entries = {{1, 0, 5}, {0, -1000, 1 << 20}, {7, 11, 14}};
    return tbl;
}

StringTable Load(const std::vector<std::uint8_t>& bytes) {
    // An exactly sized copy, so a read past the bytes is caught.
    std::vector<std::uint8_t> exact(bytes);
    exact.shrink_to_fit();
    return StringTable::FromBytes("data\\local\\LNG\\ENG\\test.tbl", exact);
}

TEST(StringTable, UsedEntriesPointIntoTheTextBlock) {
    ScopedRecordingMessageBoxes boxes;
    const TblBuilder tbl = SmallTable();
    const std::vector<std::uint8_t> bytes = tbl.Build();
    StringTable table = Load(bytes);

    EXPECT_TRUE(boxes->Shown().empty());
    ASSERT_FALSE(table.Empty());
    EXPECT_TRUE(std::equal(table.header.begin(), table.header.end(), bytes.begin()));
    ASSERT_EQ(table.indexCount, 2);
    EXPECT_EQ(table.indices[0], 3);
    EXPECT_EQ(table.indices[1], 0xBEEF);
    ASSERT_EQ(table.entryCount, 3u);
    EXPECT_EQ(table.textOffset, 21u + 4 + 51);
    EXPECT_EQ(table.textSize, 20u);

    const char* block = reinterpret_cast<const char*>(table.text.get());
    EXPECT_EQ(table.entries[0].key, block);
    EXPECT_STREQ(table.entries[0].key, "key1");
    EXPECT_STREQ(table.entries[0].string, "Hello");
    EXPECT_EQ(table.entries[1].used, 0);
    // An unused entry keeps its raw offset but gets no pointer, and its wild offsets raise no
    // fault.
    EXPECT_EQ(table.entries[1].key, nullptr);
    EXPECT_EQ(table.entries[1].keyOffset, table.textOffset - 1000);
    EXPECT_EQ(table.entries[2].used, 7);
    EXPECT_STREQ(table.entries[2].key, "k2");
    EXPECT_STREQ(table.entries[2].string, "World");
}

TEST(StringTable, TextOffsetOneHigherShowsTheMismatchNoticeOnce) {
    ScopedRecordingMessageBoxes boxes;
    TblBuilder tbl = SmallTable();
    // The extra byte moves the text from 76 to 77 while the entries still end at 76. The builder
    // shifts the entry offsets along with it, so the texts still resolve.
    tbl.gap = "X";
    StringTable table = Load(tbl.Build());

    // Said by the caller from the table's fault; the reader shows nothing.
    EXPECT_TRUE(boxes->Shown().empty());
    ASSERT_EQ(table.faults.size(), 1u);
    EXPECT_EQ(table.faults[0].severity, FaultSeverity::Warning);
    const FaultBox box = DesktopMessageFor(table.faults[0]);
    EXPECT_EQ(box.text, "Mismatch size in string.tbl");
    EXPECT_EQ(box.caption, "Notice");
    EXPECT_EQ(box.icon, MessageIcon::None);
    // The texts are still the ones the offsets name.
    ASSERT_FALSE(table.Empty());
    EXPECT_STREQ(table.entries[0].key, "key1");
    EXPECT_STREQ(table.entries[2].string, "World");
}

TEST(StringTable, DamagedTablesAreReportedAndLoadEmpty) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<std::uint8_t> bytes = SmallTable().Build();
        // One byte short of the 21-byte header.
        bytes.resize(20);
        cases.push_back({"truncated-header", bytes});
    }
    auto with = [&](const char* name, auto change) {
        TblBuilder tbl = SmallTable();
        change(tbl);
        cases.push_back({name, tbl.Build()});
    };
    // 60 indices would end at 21 + 120 = 141, past the 96 bytes of the file.
    with("index-array-past-end", [](TblBuilder& t) { t.indexCount = 60; });
    // In 32 bits, 25 + 17 * 0xFFFFFFFF wraps round to 8, which would look as if the entries fitted
    // in the file.
    with("entry-array-past-end", [](TblBuilder& t) { t.entryCount = 0xFFFFFFFF; });
    with("text-offset-inside-entries", [](TblBuilder& t) { t.textOffset = t.TextAt() - 1; });
    with("text-offset-past-file", [](TblBuilder& t) { t.textOffset = 0xFFFFFFF0; });
    with("file-size-past-end", [](TblBuilder& t) { t.fileSize = t.TextAt() + 21; });
    // Subtracting the text offset here means 75 - 76, which would wrap to a huge unsigned text
    // size.
    with("file-size-below-text-offset", [](TblBuilder& t) { t.fileSize = t.TextAt() - 1; });
    with("key-before-text-block", [](TblBuilder& t) { t.entries[0].keyAt = -1; });
    // Valid positions run from 0 to 19, so 20 is the first one past the text.
    with("string-at-end-of-text-block", [](TblBuilder& t) { t.entries[2].stringAt = 20; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecordingMessageBoxes boxes;
        const std::int64_t before = BytesOutstanding();
        // Lives outside the inner block so that the faults can still be checked once the table is
        // gone. The byte count is compared only after that, since a refused load must leave
        // nothing held.
        FaultList faults;
        {
            StringTable table = Load(c.bytes);
            EXPECT_TRUE(table.Empty());
            EXPECT_EQ(table.indices, nullptr);
            EXPECT_EQ(table.entries, nullptr);
            faults = table.faults;
        }
        EXPECT_EQ(BytesOutstanding(), before);
        EXPECT_TRUE(boxes->Shown().empty());
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].severity, FaultSeverity::Error);
        const FaultBox box = DesktopMessageFor(faults[0]);
        EXPECT_EQ(box.caption, "Notice");
        EXPECT_EQ(box.icon, MessageIcon::None);
        // Only the start is compared, because the reason after the colon depends on the case.
        EXPECT_EQ(box.text.rfind("The string table data\\local\\LNG\\ENG\\test.tbl is damaged: ", 0), 0u) << box.text;
    }
}

TEST(StringTable, ReleasesEverythingItHolds) {
    const std::int64_t before = BytesOutstanding();
    { StringTable table = Load(SmallTable().Build()); }
    EXPECT_EQ(BytesOutstanding(), before);
}

// The start-up tables come from a scratch local folder; the slots that decide
// which tables are loaded hold stand-in handles, never used for reading.
class StartupStringTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the first step that can fail, because GoogleTest runs TearDown even after a
        // fatal failure in SetUp.
        savedDirectory_ = WorkingDirectory();
        savedSlots_ = ArchiveSet;
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
        UseLocalFiles = 1;
    }
    void TearDown() override {
        DeleteStartupStringTables();
        UseLocalFiles = 0;
        ArchiveSet = savedSlots_;
        // Leaves the scratch folder before the folder_ member is destroyed, which happens after
        // TearDown.
        ASSERT_EQ(chdir(savedDirectory_.c_str()), 0);
    }
    void WriteTable(const char* name) {
        std::vector<std::uint8_t> bytes = SmallTable().Build();
        test::WriteFile(folder_.path(std::string("data/local/LNG/ENG/") + name + ".tbl"), bytes);
    }

    test::TempDir folder_;
    std::string savedDirectory_;
    std::array<ArchiveHandle, ArchiveSlotCount> savedSlots_{};
};

TEST_F(StartupStringTablesTest, LoadsTheTablesOfTheOpenArchivesUntilDeleted) {
    WriteTable("string");
    WriteTable("expansionstring");
    WriteTable("patchstring");
    // The expansion file is on disk, yet with this slot closed its table must stay null.
    ArchiveSet[ExpansionSlot] = NoHandle;
    ArchiveSet[PatchSlot] = 1000;
    const std::int64_t before = BytesOutstanding();

    EXPECT_TRUE(LoadStartupStringTables().empty());
    ASSERT_NE(StartupStringTables[MainStrings], nullptr);
    EXPECT_STREQ(StartupStringTables[MainStrings]->entries[0].string, "Hello");
    EXPECT_EQ(StartupStringTables[ExpansionStrings], nullptr);
    ASSERT_NE(StartupStringTables[PatchStrings], nullptr);
    EXPECT_FALSE(StartupStringTables[PatchStrings]->Empty());

    DeleteStartupStringTables();
    for (const auto& table : StartupStringTables) EXPECT_EQ(table, nullptr);
    EXPECT_EQ(BytesOutstanding(), before);
}

TEST_F(StartupStringTablesTest, MissingFileOfAnOpenArchiveGivesAnEmptyTable) {
    ScopedRecordingMessageBoxes boxes;
    WriteTable("string");
    ArchiveSet[ExpansionSlot] = 1000;
    ArchiveSet[PatchSlot] = NoHandle;

    EXPECT_TRUE(LoadStartupStringTables().empty());
    // An open slot whose file is missing gives a table object that is empty, while a closed slot
    // gives a null pointer. Code that uses a table has to allow for both.
    ASSERT_NE(StartupStringTables[ExpansionStrings], nullptr);
    EXPECT_TRUE(StartupStringTables[ExpansionStrings]->Empty());
    EXPECT_EQ(StartupStringTables[PatchStrings], nullptr);
    EXPECT_TRUE(boxes->Shown().empty());
}

}  // namespace
}  // namespace kq
