/*
 * Parses a tile file held in memory into tiles and their blocks, keeping what can be read: a bad
 * tile table ends the parse, while a bad tile or block is reported and the rest is still read.
 * Block data are spans over the stored bytes, not copies. Faults are gathered in order, tied to
 * the tile being parsed, and condensed into one for the caller. Floor tiles enter the shared index
 * only after the last tile is parsed.
 */
#include "level/dt1_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_reader.h"

namespace kq {

namespace {

// An offset and a length that lie inside a file of `size` bytes.
bool Inside(std::int64_t offset, std::int64_t length, std::size_t size) {
    // The length is compared with what is left after the offset, so no sum can overflow. In a file
    // of 100 bytes, offset 90 allows a length of 10 but not 11, and offset 100 only a length of 0.
    return offset >= 0 && length >= 0 && offset <= static_cast<std::int64_t>(size) &&
           length <= static_cast<std::int64_t>(size) - offset;
}

template <typename... Values>
std::string Format(const char* format, Values... values) {
    // A longer text is cut to 255 characters and still ends in a zero byte.
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Whether run-length codes stay inside their block: every count's pixels
// follow it within the block's bytes.
bool RunLengthCodesFit(std::span<const std::uint8_t> data) {
    // Each code is two bytes, the second being the count of pixel bytes that follow. The bytes 2,
    // 3 and three pixels use 5 and fit; with only two pixels behind them they fail, as does a
    // single byte left at the end. An empty block passes.
    std::size_t used = 0;
    while (used < data.size()) {
        if (data.size() - used < 2) return false;
        const std::size_t count = data[used + 1];
        used += 2;
        if (count > data.size() - used) return false;
        used += count;
    }
    return true;
}

}  // namespace

// A later tile with the same numbers replaces the earlier one. The range check keeps each pair's
// key distinct within 16 bits: main 3, sub 7 gives 775.
void FloorTileIndex::Enter(const Dt1Tile& tile) {
    if (tile.orientation != Dt1FloorOrientation || tile.rarity != 0) return;
    if (tile.mainIndex < 0 || tile.mainIndex > 255 || tile.subIndex < 0 || tile.subIndex > 255) return;
    entries_[static_cast<std::uint16_t>(tile.mainIndex * 256 + tile.subIndex)] = &tile;
}

const Dt1Tile* FloorTileIndex::Find(int mainIndex, int subIndex) const {
    // Without this check the cast would wrap onto another tile's key: main 256, sub 0 would become
    // 0.
    if (mainIndex < 0 || mainIndex > 255 || subIndex < 0 || subIndex > 255) return nullptr;
    const auto found = entries_.find(static_cast<std::uint16_t>(mainIndex * 256 + subIndex));
    return found == entries_.end() ? nullptr : found->second;
}


Dt1File::Dt1File(std::string_view path_, std::span<const std::uint8_t> bytes, FloorTileIndex* floors)
    : path(path_), bytes_(bytes) {
    Parse(floors);
}

std::unique_ptr<Dt1File> Dt1File::NotFound(std::string_view path) {
    return std::unique_ptr<Dt1File>(new Dt1File(std::string(path)));
}

// Tiles are parsed in ascending order, so a look at the last number is enough to list a tile once,
// however many of its blocks fail. A negative parsingTile_ means the fault belongs to no single
// tile.
void Dt1File::Report(std::string fault) {
    damage_.push_back(std::move(fault));
    if (parsingTile_ >= 0 && (damagedTiles_.empty() || damagedTiles_.back() != parsingTile_))
        damagedTiles_.push_back(parsingTile_);
}

// Three faults give the text of the first followed by "(and 2 more faults)".
std::optional<Fault> Dt1File::Problem() const {
    if (damage_.empty()) return std::nullopt;
    std::string detail = damage_.front();
    if (damage_.size() > 1) detail += Format(" (and %zu more faults)", damage_.size() - 1);
    return Fault{FaultKind::Damaged, "DT1", path, detail, FaultSeverity::Error, FaultMessage::Dt1Damaged};
}

bool Dt1File::TileDamaged(int number) const {
    return std::find(damagedTiles_.begin(), damagedTiles_.end(), number) != damagedTiles_.end();
}

void Dt1File::Parse(FloorTileIndex* floors) {
    const std::span<const std::uint8_t> file = bytes_.Span();
    if (file.size() < Dt1HeaderSize) {
        if (!file.empty()) version_ = ByteReader(file).I32();
        Report(Format("the file has %zu bytes, fewer than its %u-byte header", file.size(), Dt1HeaderSize));
        return;
    }
    ByteReader in(file);
    version_ = in.I32();
    unknown_ = in.I32();
    in.Seek(268);
    statedTiles_ = in.I32();
    const std::int32_t tableOffset = in.I32();
    // An older version ends here with no tiles and no fault.
    if (version_ < Dt1FirstTileVersion) return;
    const std::int64_t tableLength = std::int64_t{statedTiles_} * Dt1TileHeaderSize;
    // Once the whole table is known to lie in the file, the count is bounded by the file's size
    // for the reserve below, and ParseTile can cut out its header without a check of its own.
    if (statedTiles_ < 0 || !Inside(tableOffset, tableLength, file.size())) {
        Report(Format("%d tile headers at offset %d run past the end of the file (%zu bytes)", statedTiles_,
                      tableOffset, file.size()));
        return;
    }
    tiles_.reserve(static_cast<std::size_t>(statedTiles_));
    for (int i = 0; i < statedTiles_; ++i) {
        parsingTile_ = i;
        ParseTile(static_cast<std::size_t>(tableOffset) + static_cast<std::size_t>(i) * Dt1TileHeaderSize, i, floors);
    }
    parsingTile_ = -1;
    // The tiles no longer move: the index may point at them.
    if (floors)
        for (const Dt1Tile& tile : tiles_) floors->Enter(tile);
}

void Dt1File::ParseTile(std::size_t offset, int number, FloorTileIndex*) {
    const std::span<const std::uint8_t> file = bytes_.Span();
    ByteReader in(file.subspan(offset, Dt1TileHeaderSize));
    // The tile is added before anything is checked, so a damaged one keeps its place and the
    // positions still match the tile numbers.
    Dt1Tile& t = tiles_.emplace_back();
    t.number = number;
    t.direction = in.I32();
    t.roofHeight = static_cast<std::int16_t>(in.U16());
    t.sound = in.U8();
    t.animated = in.U8();
    t.height = in.I32();
    t.width = in.I32();
    t.unknown04 = in.I32();
    t.orientation = in.I32();
    t.mainIndex = in.I32();
    t.subIndex = in.I32();
    t.rarity = in.I32();
    t.unknown05 = in.U32();
    in.Seek(72);
    t.blockHeadersOffset = in.I32();
    t.blockLength = in.I32();
    t.blockCount = in.I32();

    const std::int64_t headersLength = std::int64_t{t.blockCount} * Dt1BlockHeaderSize;
    if (t.blockCount < 0 || !Inside(t.blockHeadersOffset, headersLength, file.size())) {
        Report(Format("tile %d: %d block headers at offset %d run past the end of the file", number, t.blockCount,
                      t.blockHeadersOffset));
        return;
    }
    t.blocks.reserve(static_cast<std::size_t>(t.blockCount));
    for (int b = 0; b < t.blockCount; ++b) {
        ByteReader block(file.subspan(static_cast<std::size_t>(t.blockHeadersOffset) +
                                          static_cast<std::size_t>(b) * Dt1BlockHeaderSize,
                                      Dt1BlockHeaderSize));
        Dt1Block k;
        k.x = static_cast<std::int16_t>(block.U16());
        k.y = static_cast<std::int16_t>(block.U16());
        block.Skip(4);
        k.format = static_cast<std::int16_t>(block.U16());
        k.length = block.I32();
        block.Skip(2);
        k.dataOffset = block.I32();
        // The data offset counts from the tile's block headers, not from the start of the file:
        // headers at 1000 and an offset of 200 give 1200. The sum is made in 64 bits so that it
        // cannot overflow.
        const std::int64_t start = std::int64_t{t.blockHeadersOffset} + k.dataOffset;
        if (!Inside(start, k.length, file.size())) {
            Report(Format("tile %d block %d: %d bytes of data at offset %lld run past the end of the file (%zu bytes)",
                          number, b, k.length, static_cast<long long>(start), file.size()));
        } else if (k.Isometric() && k.length != Dt1IsometricLength) {
            Report(Format("tile %d block %d: an isometric block of %d bytes (it takes %d)", number, b, k.length,
                          Dt1IsometricLength));
        } else {
            k.data = file.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(k.length));
            // The data is already set here, so a block with codes that run over is reported but
            // keeps its bytes, unlike in the two cases above.
            if (!k.Isometric() && !RunLengthCodesFit(k.data))
                Report(Format("tile %d block %d: run-length codes of format %d run past the block's %d bytes", number,
                              b, k.format, k.length));
        }
        // A block left out keeps its place (the tile's box uses the first and
        // the last block) but has no data, so it draws nothing.
        t.blocks.push_back(k);
    }
}

}  // namespace kq
