/*
 * Checks the indexed name search against a slow, plain matcher and against a few fixed names.
 * Random names go into the index and through the matcher, and both must give the same hits with
 * the same sources for each pattern. Letter case and slash direction must not matter, and a name
 * counts once within a source but again in another one.
 */
#include "archive/name_search.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace kq {
namespace {

// The slow reference: each name folded and searched on its own.
bool SlowMatch(const std::string& pattern, const std::string& name) {
    std::string p, n;
    for (char c : pattern) p += c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char c : name) n += c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Without a wildcard the pattern may sit anywhere in the name; with one it must cover the
    // whole name.
    if (p.find_first_of("*?") == std::string::npos) return n.find(p) != std::string::npos;
    // Dynamic programming over pattern and name.
    std::vector<std::vector<bool>> m(p.size() + 1, std::vector<bool>(n.size() + 1, false));
    // m[i][j] says whether the first i pattern characters match the first j name characters. A
    // star takes nothing, from m[i-1][j], or one character more, from m[i][j-1]: for "a*" and
    // "abc", m[2][1] holds through m[1][1] and carries on to m[2][3].
    m[0][0] = true;
    for (std::size_t i = 1; i <= p.size(); ++i)
        for (std::size_t j = 0; j <= n.size(); ++j)
            m[i][j] = p[i - 1] == '*' ? (m[i - 1][j] || (j > 0 && m[i][j - 1]))
                                      : (j > 0 && m[i - 1][j - 1] && (p[i - 1] == '?' || p[i - 1] == n[j - 1]));
    return m[p.size()][n.size()];
}

TEST(NameSearch, FindsWhatASlowSearchFindsWithTheRightSource) {
    std::mt19937 random(11);
    const char letters[] = "abAB\\/._c";
    std::vector<std::vector<std::string>> sources(3);
    for (auto& names : sources)
        for (int i = 0; i < 300; ++i) {
            std::string name;
            for (int k = 1 + random() % 12; k > 0; --k) name += letters[random() % (sizeof letters - 1)];
            names.push_back(name);
        }
    NameIndex index;
    for (std::size_t s = 0; s < sources.size(); ++s) index.AddSource("source " + std::to_string(s), sources[s]);
    for (const char* pattern : {"a", "AB", "b\\a", "b/a", "ab.", "*.c", "a?b*", "*", "?", "**a**", "zz", "a*b*c", "._"}) {
        // Multisets, so a hit reported twice fails instead of merging with its twin.
        std::multiset<std::pair<std::string, std::uint32_t>> expected, found;
        for (std::uint32_t s = 0; s < sources.size(); ++s) {
            std::set<std::string> seen;  // a source's name counts once, in any case
            for (const std::string& name : sources[s]) {
                std::string folded = FoldName(name);
                if (!seen.insert(folded).second) continue;
                if (SlowMatch(pattern, name)) expected.insert({name, s});
            }
        }
        for (const NameMatch& m : index.Search(pattern)) found.insert({std::string(m.name), m.source});
        EXPECT_EQ(found, expected) << pattern;
    }
    // Kept out of the loop because the slow matcher finds an empty pattern in every name, while
    // the index must return nothing for it.
    EXPECT_TRUE(index.Search("").empty());
}

TEST(NameSearch, ANameInTwoSourcesIsFoundInEachAndOnceInEach) {
    NameIndex index;
    index.AddSource("d2data.mpq", {"data\\global\\excel\\armor.txt", "DATA\\GLOBAL\\EXCEL\\ARMOR.TXT", "data\\x.dc6"});
    index.AddSource("mod folder", {"data\\global\\excel\\Armor.txt"});
    const auto found = index.Search("excel/ARMOR");
    // The first two names fold to the same text, so three matching spellings give two hits, and
    // the spelling added first is the one returned.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "data\\global\\excel\\armor.txt");
    EXPECT_EQ(index.Sources()[found[0].source], "d2data.mpq");
    EXPECT_EQ(found[1].name, "data\\global\\excel\\Armor.txt");
    EXPECT_EQ(index.Sources()[found[1].source], "mod folder");
    EXPECT_TRUE(index.Search("nothing").empty());
}

}  // namespace
}  // namespace kq
