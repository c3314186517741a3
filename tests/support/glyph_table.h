#pragma once
// Font tables (.tbl) as the game's fonts hold them, for test fonts: the
// 12-byte header starting "Woo!", then one 14-byte record per glyph naming
// its character (bytes 0-1), advance (3), height (4) and frame (8-9).
#include <cstdint>
#include <vector>

namespace kq::test {

struct GlyphRecord {
    std::uint16_t character;
    std::uint16_t frame;
    std::uint8_t advance;
    std::uint8_t height = 0;
};

inline std::vector<std::uint8_t> GlyphTable(const std::vector<GlyphRecord>& records) {
    std::vector<std::uint8_t> table = {'W', 'o', 'o', '!', 1, 0, 0, 0, 0, 0, 0, 0};
    for (const GlyphRecord& r : records) {
        const std::uint8_t record[14] = {static_cast<std::uint8_t>(r.character), static_cast<std::uint8_t>(r.character >> 8),
                                         0, r.advance, r.height, 0, 0, 0,
                                         static_cast<std::uint8_t>(r.frame), static_cast<std::uint8_t>(r.frame >> 8),
                                         0, 0, 0, 0};
        table.insert(table.end(), record, record + 14);
    }
    return table;
}

// A record for each of the characters 0 .. 255 in their order, character c
// drawn from frame c with the advance given.
template <typename AdvanceOf>
std::vector<std::uint8_t> GlyphTableFrameByCode(AdvanceOf advanceOf) {
    std::vector<GlyphRecord> records;
    for (int c = 0; c < 256; ++c)
        records.push_back({static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(c),
                           static_cast<std::uint8_t>(advanceOf(c))});
    return GlyphTable(records);
}

}  // namespace kq::test
