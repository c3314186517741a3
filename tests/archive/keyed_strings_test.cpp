/*
 * Checks keyed string tables by building them, reading them back and damaging them. The lookup
 * helper walks the raw table bytes without calling the library, so BuildStringTable and
 * FindStringSlot are each held against a second reading of the layout: a 21-byte header, an array
 * of 2-byte entry numbers, 17-byte hash slots, and the strings those slots point to. The round
 * trip goes from strings to table, to strings, to dump text and back to a table, and must end in
 * the same bytes. The last test expects each refusal to come back as an error carrying its reason.
 */
#include "archive/keyed_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kq {
namespace {

// The bytes promote to int, so the top one is cast first: a value of 0x80 or more shifted left by
// 24 would not fit a signed int. The caller must make sure that at + 3 is inside the vector.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The game's lookup, written out from the format's rules: the ELF-style
// hash, slot = hash mod entry count, then at most "longest probe run"
// slots in turn; the text read from the entry's text offset.
const char* GameLookup(const std::vector<std::uint8_t>& t, const char* key) {
    std::uint32_t h = 0;
    for (const char* p = key; *p; ++p) {
        h = (h << 4) + static_cast<unsigned char>(*p);
        // Folds the top four bits back into bits 4 to 7 and clears them, so the next shift by 4
        // loses nothing. For example 0x12345678 gives g = 0x10000000, the xor with 0x10 gives
        // 0x12345668, and the mask leaves 0x02345668.
        if (std::uint32_t g = h & 0xF0000000u) h = (h ^ (g >> 24)) & 0x0FFFFFFFu;
    }
    // The entry count n is 16 bits wide, while the slot count m and the longest probe run are 32
    // bits. m must not be 0, because the hash is taken modulo m.
    const std::uint32_t n = t[2] | t[3] << 8, m = Le32(t, 4), probes = Le32(t, 13);
    std::uint32_t slot = h % m;
    // An unused slot does not end the walk; only the probe limit does. The modulo carries the walk
    // from the last slot back to slot 0.
    for (std::uint32_t i = 0; i < probes; ++i, slot = (slot + 1) % m) {
        // With n = 5 the slots begin at byte 21 + 10 = 31, so slot 2 is at 31 + 34 = 65.
        const std::size_t e = 21 + 2 * n + 17 * slot;
        // The stored hash is compared before the key's text, so strcmp runs only for a used slot
        // with an equal hash. Both offsets in a slot count from the start of the table.
        if (t[e] && Le32(t, e + 3) == h && std::strcmp(reinterpret_cast<const char*>(&t[Le32(t, e + 7)]), key) == 0)
            return reinterpret_cast<const char*>(&t[Le32(t, e + 11)]);
    }
    return nullptr;
}

std::vector<KeyedString> ManyStrings(int count) {
    std::vector<KeyedString> out;
    // 7919 shares no factor with 1000, so the first 1000 keys are all different, though out of
    // order: Key0, Key919, Key838 and so on.
    for (int i = 0; i < count; ++i) out.push_back({"Key" + std::to_string(i * 7919 % 1000), "text " + std::to_string(i)});
    return out;
}

TEST(KeyedStrings, EveryKeyIsFoundAsTheGameLooksItUp) {
    // Keys that collide in their slots, long keys that set the hash's top
    // nibble, and duplicate keys, where the first one wins.
    std::vector<KeyedString> strings = ManyStrings(300);
    // The numbered keys have at most six characters and their hashes stay below 0x10000000. This
    // key sets the top nibble at its seventh character, so it takes the folding branch.
    strings.push_back({"AVeryLongKeyThatOverflowsTheHashNibbles", "long"});
    strings.push_back({"Key7", "second of its name"});
    auto table = BuildStringTable("t.tbl", strings);
    ASSERT_TRUE(table);
    for (int i = 0; i < 300; ++i) {
        const std::string& key = strings[i].key;
        const char* found = GameLookup(*table, key.c_str());
        ASSERT_NE(found, nullptr) << key;
        // The first string of that key in the table's order.
        for (const KeyedString& s : strings)
            if (s.key == key) {
                EXPECT_STREQ(found, s.text.c_str());
                break;
            }
        // The library's own lookup must agree with the byte walk that the key is there.
        EXPECT_GE(FindStringSlot(*table, key), 0);
    }
    EXPECT_STREQ(GameLookup(*table, "AVeryLongKeyThatOverflowsTheHashNibbles"), "long");
    EXPECT_EQ(GameLookup(*table, "NoSuchKey"), nullptr);
    EXPECT_EQ(FindStringSlot(*table, "NoSuchKey"), -1);
}

TEST(KeyedStrings, DumpThenBuildGivesTheSameBytesAndTheSameStrings) {
    // The literals are split after \xFF and \x07 because a hex escape would swallow a following c
    // or d as another digit.
    std::vector<KeyedString> strings = {
        {"plain", "Hello"},
        {"colour", "\xFF" "c1Red\xFF" "c0 white"},
        {"lines", "one\ntwo\r\nthree"},
        {"tabs and slashes", "a\tb\\c"},
        {"control", std::string("bell\x07") + "del\x7F lone\xFF"},
        {"empty", ""},
        {"", "empty key"},
        {"latin", "Caf\xE9"},
    };
    auto table = BuildStringTable("t.tbl", strings);
    ASSERT_TRUE(table);
    auto read = ReadKeyedStrings("t.tbl", *table);
    ASSERT_TRUE(read);
    // The comparison includes the order, so reading must give the strings in the order they were
    // built, not in slot order.
    EXPECT_EQ(*read, strings);
    const std::string dump = FormatKeyedStrings(*read);
    // 0xFF followed by c is dumped as the short form \c, while a 0xFF before anything else becomes
    // \xFF, as in the "control" string.
    EXPECT_NE(dump.find("colour\t\\c1Red\\c0 white\n"), std::string::npos);
    EXPECT_NE(dump.find("lines\tone\\ntwo\\r\\nthree\n"), std::string::npos);
    EXPECT_NE(dump.find("control\tbell\\x07del\\x7F lone\\xFF\n"), std::string::npos);
    auto parsed = ParseKeyedStrings("t.tsv", dump);
    ASSERT_TRUE(parsed);
    auto rebuilt = BuildStringTable("t.tbl", *parsed);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(*rebuilt, *table);
}

TEST(KeyedStrings, DamagedTablesAndBadLinesAreRefusedWithTheReason) {
    auto table = BuildStringTable("t.tbl", ManyStrings(5));
    ASSERT_TRUE(table);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* detail;
    };
    // Five strings need 21 + 10 = 31 bytes before the slots, so a cut at 40 ends inside the first
    // slot.
    std::vector<std::uint8_t> cut(table->begin(), table->begin() + 40);
    std::vector<std::uint8_t> badSlot = *table;
    // Bytes 21 and 22 are the first entry number, low byte first: 0xFF, 0x7F is 32767, far above
    // the five entries.
    badSlot[21] = 0xFF;
    badSlot[22] = 0x7F;
    std::vector<std::uint8_t> noEnd = *table;
    noEnd.back() = 'x';  // the last text loses its closing 0
    const Case cases[] = {
        {"shorter than the header", std::vector<std::uint8_t>(table->begin(), table->begin() + 10), "shorter than its header"},
        {"arrays cut", cut, "run past the end"},
        {"slot out of range", badSlot, "names entry 32767"},
        {"text without end", noEnd, "points outside the file"},
    };
    for (const Case& c : cases) {
        auto read = ReadKeyedStrings("t.tbl", c.bytes);
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.error().kind, FaultKind::Damaged) << c.what;
        EXPECT_NE(read.error().detail.find(c.detail), std::string::npos) << c.what << ": " << read.error().detail;
    }
    // Random bytes never read outside the table.
    std::mt19937 random(7);
    // The fixed seed makes every run damage the same bytes. The results are dropped, since a
    // changed table may still be acceptable; only the memory accesses matter here.
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bytes = *table;
        for (int k = 0; k < 4; ++k) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        (void)ReadKeyedStrings("t.tbl", bytes);
        (void)FindStringSlot(bytes, "Key7");
    }

    // The lines fail for a missing tab, an unknown escape, a \x with one digit, and a \x00, which
    // would end the stored text early.
    for (const char* line : {"no tab here\n", "k\tbad \\q escape\n", "k\tcut \\x4\n", "k\tnul \\x00\n"}) {
        auto parsed = ParseKeyedStrings("in.tsv", line);
        ASSERT_FALSE(parsed) << line;
        EXPECT_NE(parsed.error().detail.find("line 1"), std::string::npos);
    }
    // The count field has 16 bits, so 65535 is the most it can hold.
    EXPECT_FALSE(BuildStringTable("big", std::vector<KeyedString>(70000)));
}

}  // namespace
}  // namespace kq
