// The glyph-table target's replay driver: seeds are tables as the game's
// fonts and the demo's hold them, and a few damaged ones.
#include "tests/fuzz/replay_support.h"
#include "tests/support/glyph_table.h"

int main(int argc, char** argv) {
    std::vector<kq::test::GlyphRecord> printable;
    for (int c = 32; c < 127; ++c) printable.push_back({static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(c - 32), 3, 1});
    std::vector<kq::fuzz::Bytes> seeds = {
        kq::test::GlyphTable(printable),
        kq::test::GlyphTable({{'A', 33, 5, 2}, {'A', 65, 9}, {0x141, 2, 7}, {'q', 200, 4}}),
        kq::test::GlyphTable({}),
        kq::fuzz::Bytes{'W', 'o', 'o', '!', 1, 0},
    };
    seeds.back().resize(12 + 14 * 3 + 5, 0x41);
    return kq::fuzz::RunSeededReplay(argc, argv, {"glyph_table_fuzz_replay", seeds, {"Woo!", std::string(14, '\0')}, 2048, 0x6B1F0001});
}
