/*
 * Turns descriptions of tiles and maps into the bytes of DT1 and DS1 files, low byte first.
 * Pictures become block data, as a fixed diamond or as runs, and the DT1 layout puts those blocks
 * behind tile headers whose offsets it works out as the buffer grows. The DS1 layout appends its
 * fields in sequence instead, with the version deciding which of them are present. Numbers are cut
 * to the width of their field, and no state outlives a call.
 */
#include "tests/support/level_builder.h"

#include <cstddef>

namespace kq::test {

namespace {

// Row r of the diamond starts at column IsoOffset[r] and has IsoWidth[r] pixels. Twice the offset
// plus the width is 32 in each row, which centres it, and the widths add up to 256. Change both
// tables together.
constexpr int IsoOffset[15] = {14, 12, 10, 8, 6, 4, 2, 0, 2, 4, 6, 8, 10, 12, 14};
constexpr int IsoWidth[15] = {4, 8, 12, 16, 20, 24, 28, 32, 28, 24, 20, 16, 12, 8, 4};

// Writes over two bytes that must already exist. A negative value is stored in two's complement:
// -80 becomes B0 FF.
void Put16(LevelBytes& out, std::size_t at, int v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(LevelBytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Append32(LevelBytes& out, std::uint32_t v) {
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, v);
}

// Pixels outside the picture read as 0, so short rows and missing rows count as transparent.
std::uint8_t At(const BlockPicture& p, std::size_t row, std::size_t column) {
    if (row >= p.size() || column >= p[row].size()) return 0;
    return p[row][column];
}

}  // namespace

// Neither row lengths nor skips are stored, so a reader has to know the same diamond. Zeros inside
// it are written like any other value.
BuiltTileBlock IsometricBlock(int x, int y, const BlockPicture& picture) {
    BuiltTileBlock block{x, y, 1, {}};
    for (std::size_t r = 0; r < 15; ++r)
        for (int c = 0; c < IsoWidth[r]; ++c)
            block.data.push_back(At(picture, r, static_cast<std::size_t>(IsoOffset[r] + c)));
    return block;
}

// A row of 0 0 5 7 0 9 followed by zeros becomes 2 2 5 7, then 1 1 9. Columns past 31 are ignored,
// which keeps both counts within a byte.
BuiltTileBlock RunLengthBlock(int x, int y, const BlockPicture& picture, int format) {
    BuiltTileBlock block{x, y, format, {}};
    for (std::size_t r = 0; r < picture.size(); ++r) {
        std::size_t c = 0;
        while (true) {
            std::size_t skip = 0;
            while (c < 32 && At(picture, r, c) == 0) ++c, ++skip;
            // Transparent pixels at the end of a row get no pair; a wholly transparent row adds
            // nothing but its row end.
            if (c >= 32) break;
            std::vector<std::uint8_t> run;
            while (c < 32 && At(picture, r, c) != 0) run.push_back(At(picture, r, c++));
            // The run holds at least one value here, so a pair of zeros can only mean the end of a
            // row.
            block.data.push_back(static_cast<std::uint8_t>(skip));
            block.data.push_back(static_cast<std::uint8_t>(run.size()));
            block.data.insert(block.data.end(), run.begin(), run.end());
        }
        if (r + 1 < picture.size()) block.data.insert(block.data.end(), {0, 0});
    }
    return block;
}

// The tile headers are reserved up front at 96 bytes apiece, so a header can be filled in while
// block data is appended behind it. Fields are addressed by index, not by pointer, because the
// buffer may move as it grows.
LevelBytes BuildDt1(const std::vector<BuiltTile>& tiles, int version) {
    LevelBytes out(276 + 96 * tiles.size(), 0);
    Put32(out, 0, static_cast<std::uint32_t>(version));
    Put32(out, 4, 0);
    Put32(out, 268, static_cast<std::uint32_t>(tiles.size()));
    Put32(out, 272, 276);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const BuiltTile& t = tiles[i];
        const std::size_t h = 276 + 96 * i;
        Put32(out, h + 0, static_cast<std::uint32_t>(t.direction));
        Put16(out, h + 4, t.roofHeight);
        out[h + 6] = static_cast<std::uint8_t>(t.sound);
        out[h + 7] = static_cast<std::uint8_t>(t.animated);
        Put32(out, h + 8, static_cast<std::uint32_t>(t.height));
        Put32(out, h + 12, static_cast<std::uint32_t>(t.width));
        Put32(out, h + 16, static_cast<std::uint32_t>(t.unknown04));
        Put32(out, h + 20, static_cast<std::uint32_t>(t.orientation));
        Put32(out, h + 24, static_cast<std::uint32_t>(t.mainIndex));
        Put32(out, h + 28, static_cast<std::uint32_t>(t.subIndex));
        Put32(out, h + 32, static_cast<std::uint32_t>(t.rarity));
        Put32(out, h + 36, t.unknown05);
        // This tile's blocks start at the current end of the file. The header stores that as an
        // absolute offset, while the block offsets below count from it.
        const std::size_t first = out.size();
        std::size_t dataLength = 0;
        for (const BuiltTileBlock& b : t.blocks) dataLength += b.data.size();
        Put32(out, h + 72, static_cast<std::uint32_t>(first));
        // Counts the blocks' data only, without their 20-byte headers.
        Put32(out, h + 76, static_cast<std::uint32_t>(dataLength));
        Put32(out, h + 80, static_cast<std::uint32_t>(t.blocks.size()));
        out.resize(first + 20 * t.blocks.size(), 0);
        // Data begins after the tile's block headers: two blocks of 256 bytes get offsets 40 and
        // 296.
        std::size_t dataOffset = 20 * t.blocks.size();
        for (std::size_t k = 0; k < t.blocks.size(); ++k) {
            const BuiltTileBlock& b = t.blocks[k];
            const std::size_t at = first + 20 * k;
            Put16(out, at + 0, b.x);
            Put16(out, at + 2, b.y);
            Put16(out, at + 8, b.format);
            // A stated length changes this field alone; the next offset still advances by the real
            // data size.
            Put32(out, at + 10, static_cast<std::uint32_t>(b.length >= 0 ? b.length : static_cast<int>(b.data.size())));
            // Added as signed numbers, since the shift may be negative.
            Put32(out, at + 16, static_cast<std::uint32_t>(static_cast<int>(dataOffset) + b.offsetShift));
            dataOffset += b.data.size();
        }
        for (const BuiltTileBlock& b : t.blocks) out.insert(out.end(), b.data.begin(), b.data.end());
    }
    return out;
}

// Masks keep the parts apart, so flags cannot touch the two main bits in byte 3. For prop1 1, sub
// 2, main 37 and flags 0x80, byte 2 is 0x50 and byte 3 is 0x82, giving 0x82500201.
std::uint32_t Ds1Cell(int prop1, int subIndex, int mainIndex, int flags) {
    const std::uint32_t b0 = static_cast<std::uint32_t>(prop1) & 0xFF;
    const std::uint32_t b1 = static_cast<std::uint32_t>(subIndex) & 0xFF;
    const std::uint32_t b2 = (static_cast<std::uint32_t>(mainIndex) & 0x0F) << 4;
    const std::uint32_t b3 = ((static_cast<std::uint32_t>(mainIndex) >> 4) & 0x03) | (static_cast<std::uint32_t>(flags) & 0xFC);
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

LevelBytes BuildDs1(const BuiltDs1& level) {
    LevelBytes out;
    const int v = level.version;
    Append32(out, static_cast<std::uint32_t>(v));
    Append32(out, static_cast<std::uint32_t>(level.columns - 1));
    Append32(out, static_cast<std::uint32_t>(level.rows - 1));
    if (v >= 8) Append32(out, static_cast<std::uint32_t>(level.act));
    if (v >= 10) Append32(out, static_cast<std::uint32_t>(level.tagType));
    if (v >= 3) {
        Append32(out, static_cast<std::uint32_t>(level.files.size()));
        for (const std::string& f : level.files) {
            out.insert(out.end(), f.begin(), f.end());
            out.push_back(0);
        }
    }
    if (v >= 9 && v <= 13) out.resize(out.size() + 8, 0);
    // Below version 4 there is exactly one wall layer and below 16 exactly one floor layer,
    // whatever the vectors hold, because no count is written.
    const std::size_t wallLayers = v >= 4 ? level.walls.size() : 1;
    const std::size_t floorLayers = v >= 16 ? level.floors.size() : 1;
    if (v >= 4) Append32(out, static_cast<std::uint32_t>(wallLayers));
    if (v >= 16) Append32(out, static_cast<std::uint32_t>(floorLayers));
    const std::size_t cells = static_cast<std::size_t>(level.columns) * static_cast<std::size_t>(level.rows);
    // Writes exactly one value per map cell: a short or null layer is filled up with zeros and a
    // long one is cut, so later layers keep their place.
    auto layer = [&](const std::vector<std::uint32_t>* cellsOf) {
        for (std::size_t i = 0; i < cells; ++i) Append32(out, cellsOf && i < cellsOf->size() ? (*cellsOf)[i] : 0);
    };
    auto pick = [](const std::vector<std::vector<std::uint32_t>>& layers, std::size_t i) {
        return i < layers.size() ? &layers[i] : nullptr;
    };
    // The old layout has a fixed order, with the orientations after the floor and the tag before
    // the shadow.
    if (v < 4) {
        layer(pick(level.walls, 0));
        layer(pick(level.floors, 0));
        layer(pick(level.orientations, 0));
        layer(&level.tag);
        layer(&level.shadow);
    } else {
        for (std::size_t w = 0; w < wallLayers; ++w) {
            // Each wall layer is followed directly by its own orientations.
            layer(pick(level.walls, w));
            layer(pick(level.orientations, w));
        }
        for (std::size_t f = 0; f < floorLayers; ++f) layer(pick(level.floors, f));
        layer(&level.shadow);
        // With other tag types the tag cells are left out, even when given.
        if (v >= 10 && (level.tagType == 1 || level.tagType == 2)) layer(&level.tag);
    }
    out.insert(out.end(), level.trailer.begin(), level.trailer.end());
    return out;
}

}  // namespace kq::test
