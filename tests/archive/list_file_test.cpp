/*
 * Splits small in-memory list files into names and compares them with the expected lists. Each
 * text goes through one helper that turns it into bytes and applies the default rules unless a
 * test passes others; by default a last line without a line end is dropped.
 */
#include "archive/list_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kq {
namespace {

std::vector<std::string> Split(std::string_view text, ListFileRules rules = {}) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return SplitListFile(bytes, rules);
}

using Names = std::vector<std::string>;

TEST(ListFile, EveryKindOfLineEndEndsALine) {
    struct Case {
        const char* name;
        std::string text;
        Names names;
    } cases[] = {
        {"crlf", "a\\b.dc6\r\nc.txt\r\n", {"a\\b.dc6", "c.txt"}},
        {"lf", "a\\b.dc6\nc.txt\n", {"a\\b.dc6", "c.txt"}},
        {"cr", "a\\b.dc6\rc.txt\r", {"a\\b.dc6", "c.txt"}},
        {"mixed, empty lines and blanks", "a\n\r\n  b\r\rc\r\n", {"a", "b", "c"}},
        {"no line end at the end", "a\nb", {"a"}},
    };
    // Blanks before a name are trimmed and empty lines give no name.
    for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.names) << c.name;
    EXPECT_EQ(Split("a\nb", {.acceptUnterminatedLastLine = true}), (Names{"a", "b"}));
}

// The 1.14d installer's patch.lst begins with a line holding only a NUL.
TEST(ListFile, ANulEndsItsLineOnly) {
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal; as a plain C string it would stop at the first
    // NUL.
    EXPECT_EQ(Split("\0\r\ndata\\global\\excel\\armor.bin\r\n"s), (Names{"data\\global\\excel\\armor.bin"}));
    EXPECT_EQ(Split("ab\0cd\r\nef\n\0\0\ngh\r\n"s), (Names{"ab", "ef", "gh"}));
    // The last line is accepted here, but its NUL comes first, so nothing is left to list.
    EXPECT_EQ(Split("x\n\0tail"s, {.acceptUnterminatedLastLine = true}), (Names{"x"}));
}

}  // namespace
}  // namespace kq
