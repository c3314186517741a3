#pragma once
// A DT1 tile set held whole in memory. Every tile header, block header and
// block's data is checked against the file once, at load; what lies outside
// the file is left out and reported (one message per file), the rest stays
// drawable. Tiles and blocks refer into the file's bytes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "level/dt1_layout.h"
#include "platform/fault.h"
#include "platform/memory.h"

namespace kq {

struct Dt1Block {
    int x = 0;
    int y = 0;
    int format = 0;
    std::int32_t length = 0;
    std::int32_t dataOffset = 0;
    // The block's data inside the file; empty for a block left out.
    std::span<const std::uint8_t> data;
    bool Isometric() const { return format == Dt1IsometricFormat; }
};

struct Dt1Tile {
    std::int32_t direction = 0;
    int roofHeight = 0;
    int sound = 0;
    int animated = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t unknown04 = 0;
    std::int32_t orientation = 0;
    std::int32_t mainIndex = 0;
    std::int32_t subIndex = 0;
    std::int32_t rarity = 0;
    std::uint32_t unknown05 = 0;
    std::int32_t blockHeadersOffset = 0;
    std::int32_t blockLength = 0;
    std::int32_t blockCount = 0;
    // The blocks that lie inside the file, in header order.
    std::vector<Dt1Block> blocks;
    // Position of the tile in its file.
    int number = 0;
};

class FloorTileIndex;

class Dt1File : public Counted {
public:
    // The given bytes, named `path` in reports.
    Dt1File(std::string_view path, std::span<const std::uint8_t> bytes, FloorTileIndex* floors = nullptr);
    Dt1File(const Dt1File&) = delete;
    Dt1File& operator=(const Dt1File&) = delete;
    // A file that was looked for and not found: no bytes, no tiles, nothing
    // shown (the map that wanted it names its missing files at once).
    static std::unique_ptr<Dt1File> NotFound(std::string_view path);

    // Tiles when Version is 7 or more, else 0.
    int GetTileCount() const { return static_cast<int>(tiles_.size()); }
    const Dt1Tile& GetTile(int i) const { return tiles_[static_cast<std::size_t>(i)]; }
    std::span<const Dt1Tile> Tiles() const { return tiles_; }

    std::int32_t Version() const { return version_; }
    std::int32_t Unknown() const { return unknown_; }
    // The count the header states (also for versions without tiles).
    std::int32_t StatedTileCount() const { return statedTiles_; }
    bool Loaded() const { return !bytes_.empty(); }
    // What was found wrong, one line per fault; empty for a sound file.
    const std::vector<std::string>& Damage() const { return damage_; }
    // The damage as one fault (the first line, and how many more), for the
    // caller to show; nothing for a sound file.
    std::optional<Fault> Problem() const;
    // Whether the damage lies in the tile's own headers or blocks.
    bool TileDamaged(int number) const;

    std::string path;

private:
    explicit Dt1File(std::string path_) : path(std::move(path_)) {}
    void Parse(FloorTileIndex* floors);
    void ParseTile(std::size_t offset, int number, FloorTileIndex* floors);
    void Report(std::string fault);

    CountedBytes bytes_;
    std::int32_t version_ = 0;
    std::int32_t unknown_ = 0;
    std::int32_t statedTiles_ = 0;
    std::vector<Dt1Tile> tiles_;
    std::vector<std::string> damage_;
    std::vector<int> damagedTiles_;
    int parsingTile_ = -1;
};

// The floor tiles of the loaded files by Main Index x 256 + Sub Index (rarity
// 0 only); a later tile with the same indices replaces an earlier one. Kept
// as a map: a file holds a few hundred floors of the 65 536 possible.
class FloorTileIndex {
public:
    void Clear() { entries_.clear(); }
    void Enter(const Dt1Tile& tile);
    const Dt1Tile* Find(int mainIndex, int subIndex) const;

private:
    std::unordered_map<std::uint16_t, const Dt1Tile*> entries_;
};

}  // namespace kq
