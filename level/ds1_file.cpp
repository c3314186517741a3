/*
 * Turns the bytes of a map into one sorted tile list per cell, and draws and measures the map from
 * those lists. Construction parses the header and cuts the layers into spans over the stored
 * bytes; loading or setting tile files then fills the slots and rebuilds the indexes and lists
 * from scratch. Indexes and lists hold bare pointers into the tile files, so they are good only
 * until a slot is replaced. A refused map has zero rows and columns, which makes the later loops
 * do nothing.
 */
#include "level/ds1_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "level/level_tables.h"
#include "platform/byte_reader.h"

namespace kq {

namespace {

// Packs the sub index into bits 0 to 19, the main index from bit 20 and the orientation from bit
// 40: (3, 2, 5) gives 3 * 2^40 + 2 * 2^20 + 5. A map cell gives a main index of at most 63 and a
// sub index of at most 255, well inside their fields.
std::uint64_t TileKey(int orientation, int mainIndex, int subIndex) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(orientation)) << 40) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(mainIndex)) << 20) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(subIndex) & 0xFFFFF);
}

// Keys of the drawing order: lower walls, floors, shadows and walls, roofs.
constexpr int FloorKeyBase = -256;
// prop1 runs from 1 to 255 for a drawn cell, so the bases keep the bands apart: lower walls -65279
// to -65025, floors -255 to -1, shadows and walls 1 to 255, roofs 257 to 511.
constexpr int RoofKeyBase = 256;
constexpr int LowerWallKeyBase = -65280;

}  // namespace

// The binary search needs a list that is already sorted, which holds while entries come in only
// through here. With keys 1, 5, 5, 9 a new 5 lands just before the 9.
void AddToCell(CellDrawList& list, int key, const Dt1Tile* tile) {
    const auto at = std::upper_bound(list.begin(), list.end(), key,
                                     [](int k, const CellDrawEntry& e) { return k < e.key; });
    list.insert(at, CellDrawEntry{key, tile});
}

// No tile file is loaded yet, so the lists built here are empty, but Cell() then has a list for
// each cell and the tiles the map asks for are counted as missing.
Ds1File::Ds1File(std::string_view path_, std::span<const std::uint8_t> bytes, TileLoadProgress* progress)
    : path(path_), bytes_(bytes), progress_(progress) {
    Parse();
    BuildCellDrawLists();
}

// A parsed map has at least one column, so zero columns means that Refuse ran and nothing can be
// drawn.
std::optional<Fault> Ds1File::Problem() const {
    if (damage_.empty()) return std::nullopt;
    // Layers cut short still draw what they hold: the map is shown with less.
    const bool shown = columns_ > 0;
    return Fault{FaultKind::Damaged, "DS1", path, damage_, FaultSeverity::Error,
                 shown ? FaultMessage::Ds1DamagedLayersShown : FaultMessage::Ds1DamagedNothingShown};
}

FaultList Ds1File::TileFileFaults() const {
    FaultList faults;
    for (const auto& file : dt1Files_)
        if (file)
            if (auto problem = file->Problem()) faults.push_back(std::move(*problem));
    return faults;
}

// Clears sizes, counts and spans together, so that no loop walks cells whose layers are gone. The
// version and the listed names read so far are kept.
void Ds1File::Refuse(std::string reason) {
    damage_ = std::move(reason);
    columns_ = rows_ = 0;
    wallLayerCount_ = floorLayerCount_ = 0;
    walls_ = {};
    orientations_ = {};
    floors_ = {};
    shadow_ = {};
}

void Ds1File::Parse() {
    ByteReader in{bytes_.Span()};
    version_ = in.I32();
    const std::int32_t width = in.I32();
    const std::int32_t height = in.I32();
    if (version_ >= 8) in.I32();
    std::int32_t tagType = 0;
    if (version_ >= 10) tagType = in.I32();
    if (version_ >= 3) {
        const std::int32_t names = in.I32();
        // Each name takes at least its closing zero byte, so a count above the bytes left cannot
        // be true.
        if (names < 0 || static_cast<std::size_t>(names) > in.Remaining()) {
            return Refuse("a file name count of " + std::to_string(names) + " is more than the file holds");
        }
        for (std::int32_t n = 0; n < names && in.Ok(); ++n) {
            std::string name;
            for (std::uint8_t c; in.Ok() && (c = in.U8()) != 0;) name += static_cast<char>(c);
            // A name cut off by the end of the file is not kept.
            if (in.Ok()) listedFiles_.push_back(std::move(name));
        }
    }
    if (version_ >= 9 && version_ <= 13) in.Skip(8);
    wallLayerCount_ = version_ >= 4 ? in.I32() : 1;
    floorLayerCount_ = version_ >= 16 ? in.I32() : 1;
    if (!in.Ok()) return Refuse("the header runs past the end of the file");
    if (wallLayerCount_ < 0 || wallLayerCount_ > Ds1MaxWallLayers)
        return Refuse(std::to_string(wallLayerCount_) + " wall layers (at most 4)");
    if (floorLayerCount_ < 0 || floorLayerCount_ > Ds1MaxFloorLayers)
        return Refuse(std::to_string(floorLayerCount_) + " floor layers (at most 2)");
    // The file stores one less than the number of cells, so 32766 is the largest value let
    // through. The message adds the 1 in 64 bits because the largest int32 would overflow.
    if (width < 0 || height < 0 || width >= 0x7FFF || height >= 0x7FFF)
        return Refuse("a size of " + std::to_string(std::int64_t{width} + 1) + " x " +
                      std::to_string(std::int64_t{height} + 1) + " cells");
    columns_ = width + 1;
    rows_ = height + 1;
    // At most 32767 x 32767 x 4 = 4294705156 bytes, which still fits an unsigned 32-bit size.
    const std::size_t layerBytes =
        static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_) * Ds1CellBytes;

    // The layers in file order; a layer that does not fit ends the list.
    std::vector<std::span<const std::uint8_t>*> order;
    // The tag layer is read only to keep the place in the file and in the layer count; before
    // version 4 the shadow layer lies behind it.
    std::span<const std::uint8_t> tag;
    if (version_ < 4) {
        order = {&walls_[0], &floors_[0], &orientations_[0], &tag, &shadow_};
    } else {
        for (int w = 0; w < wallLayerCount_; ++w) {
            order.push_back(&walls_[static_cast<std::size_t>(w)]);
            order.push_back(&orientations_[static_cast<std::size_t>(w)]);
        }
        for (int f = 0; f < floorLayerCount_; ++f) order.push_back(&floors_[static_cast<std::size_t>(f)]);
        order.push_back(&shadow_);
        if (version_ >= 10 && (tagType == 1 || tagType == 2)) order.push_back(&tag);
    }
    std::size_t present = 0;
    // Layers behind the first one that does not fit stay empty spans. At 10 x 10 cells a layer
    // takes 400 bytes, so 1000 bytes left give two layers and the last 200 bytes go unused.
    for (std::span<const std::uint8_t>* layer : order) {
        if (layerBytes > in.Remaining()) break;
        *layer = in.Bytes(layerBytes);
        ++present;
    }
    // The order holds at least the shadow layer, even with no walls and floors, so zero here means
    // that not one layer fitted.
    if (present == 0)
        return Refuse("its " + std::to_string(columns_) + " x " + std::to_string(rows_) +
                      " cells need more bytes than the file holds");
    if (present < order.size())
        damage_ = "the file ends after " + std::to_string(present) + " of its " + std::to_string(order.size()) +
                  " layers";
}

// The floor index is cleared before the files it points into are replaced. The cell lists still
// point at the old tiles until the rebuild at the end, so nothing may draw from them in between.
void Ds1File::SetTileFiles(std::vector<std::unique_ptr<Dt1File>> files) {
    floorIndex_.Clear();
    for (std::size_t i = 0; i < dt1Files_.size(); ++i)
        dt1Files_[i] = i < files.size() ? std::move(files[i]) : nullptr;
    for (const auto& file : dt1Files_)
        if (file)
            for (const Dt1Tile& tile : file->Tiles()) floorIndex_.Enter(tile);
    BuildCellDrawLists();
}


void Ds1File::LoadLevelTiles(int levelType, int dt1Mask, const GameFileSource& source, TextTable* levelTypes) {
    levelType_ = levelType;
    dt1Mask_ = dt1Mask;
    missingFiles_ = 0;
    missingFilePaths_.clear();
    // The lists point into the tiles of the files released below, so they go first.
    cellDrawLists_.clear();
    // Each slot takes one step to release and one to load, 64 in all; building the lists then
    // starts the progress again with one step per row.
    if (progress_) progress_->Start(2 * Ds1TileSlots);
    for (auto& slot : dt1Files_) {
        if (progress_) progress_->Step();
        slot.reset();
    }
    floorIndex_.Clear();
    // Without a table, 32 empty names make the loop pass over every slot. The loop reads one name
    // per slot, so the list must not be shorter than that.
    const std::vector<std::string> files =
        levelTypes ? LevelTypeFiles(*levelTypes, levelType, dt1Mask) : std::vector<std::string>(32);
    for (std::size_t i = 0; i < dt1Files_.size(); ++i) {
        if (progress_) progress_->Step();
        if (files[i].empty()) continue;
        const Result<std::vector<std::uint8_t>> bytes = source.Fetch(files[i]);
        if (bytes) {
            // Given the index, the file enters its own floor tiles while parsing, so no loop like
            // the one in SetTileFiles is needed.
            dt1Files_[i] = std::make_unique<Dt1File>(files[i], *bytes, &floorIndex_);
        } else {
            dt1Files_[i] = Dt1File::NotFound(files[i]);
            missingFilePaths_.push_back(files[i]);
        }
        // This counts any file that is not Loaded(), while the path list takes only failed
        // fetches, so the two need not agree.
        if (!dt1Files_[i]->Loaded()) ++missingFiles_;
    }
    BuildCellDrawLists();
}

// emplace leaves an existing key alone, which is what makes the first of several equal tiles win.
// tilePlace_ is keyed by address, so the tiles that lost still have a place from which AddWall can
// go on.
void Ds1File::IndexTiles() {
    tileIndex_.clear();
    tilePlace_.clear();
    for (int slot = 0; slot < Ds1TileSlots; ++slot) {
        const Dt1File* file = dt1Files_[static_cast<std::size_t>(slot)].get();
        if (!file) continue;
        for (int i = 0; i < file->GetTileCount(); ++i) {
            const Dt1Tile& t = file->GetTile(i);
            tileIndex_.emplace(TileKey(t.orientation, t.mainIndex, t.subIndex), &t);
            tilePlace_.emplace(&t, std::make_pair(slot, i));
        }
    }
}

const Dt1Tile* Ds1File::FindTile(int orientation, int mainIndex, int subIndex) const {
    const auto found = tileIndex_.find(TileKey(orientation, mainIndex, subIndex));
    return found == tileIndex_.end() ? nullptr : found->second;
}

// A corner at position 4 of its file adds tile 4 and then tile 5 under the same prop1; if tile 5
// is a corner too, tile 6 follows, otherwise the loop ends there.
void Ds1File::AddWall(CellDrawList& list, const Dt1Tile* tile, int prop1) const {
    // A corner wall brings the tiles after it; a file of corners ends it.
    while (tile) {
        const int o = tile->orientation;
        if (o == Ds1SpecialFirst || o == Ds1SpecialLast) return;
        // Orientations above the roof's fall into the lower wall band: orientation 18 with prop1 7
        // gets key -65273 and is drawn before the floors of its cell.
        const int key = o < Dt1RoofOrientation ? prop1 : o == Dt1RoofOrientation ? prop1 + RoofKeyBase
                                                                                  : prop1 + LowerWallKeyBase;
        AddToCell(list, key, tile);
        if (o != Ds1CornerOrientation) return;
        const auto place = tilePlace_.find(tile);
        if (place == tilePlace_.end()) return;
        const Dt1File& file = *dt1Files_[static_cast<std::size_t>(place->second.first)];
        const int next = place->second.second + 1;
        tile = next < file.GetTileCount() ? &file.GetTile(next) : nullptr;
    }
}

// The indexes come first because FindTile and AddWall read them. Within a cell the order floors,
// shadow, walls settles equal keys: a shadow and a wall that both have prop1 5 share a band, and
// the shadow is drawn first.
void Ds1File::BuildCellDrawLists() {
    IndexTiles();
    missingTiles_ = 0;
    cellDrawLists_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), {});
    if (progress_) progress_->Start(rows_);
    for (int r = 0; r < rows_; ++r) {
        if (progress_) progress_->Step();
        for (int c = 0; c < columns_; ++c) {
            const std::size_t n = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
                                  static_cast<std::size_t>(c);
            // Cells lie row by row: with 10 columns, row 2, column 3 is cell 23 and starts at byte
            // 92 of each layer.
            const std::size_t at = n * Ds1CellBytes;
            CellDrawList& list = cellDrawLists_[n];
            for (int l = 0; l < floorLayerCount_; ++l) {
                const auto layer = floors_[static_cast<std::size_t>(l)];
                if (layer.empty()) continue;
                const std::uint8_t* cell = &layer[at];
                // Hidden floors are passed over before the lookup, so they never count as missing.
                if (Ds1Hidden(cell) || Ds1Prop1(cell) == 0) continue;
                // The floor index holds only tiles of rarity 0, and the last one entered wins.
                // When it has none, the general index gives the first floor tile of whatever
                // rarity.
                const Dt1Tile* tile = floorIndex_.Find(Ds1MainIndex(cell), Ds1SubIndex(cell));
                if (!tile) tile = FindTile(Dt1FloorOrientation, Ds1MainIndex(cell), Ds1SubIndex(cell));
                if (tile) AddToCell(list, Ds1Prop1(cell) + FloorKeyBase, tile);
                else ++missingTiles_;
            }
            if (!shadow_.empty()) {
                const std::uint8_t* cell = &shadow_[at];
                // The hidden bit is not looked at for shadows; only a zero prop1 leaves one out.
                if (Ds1Prop1(cell) != 0) {
                    const Dt1Tile* tile = FindTile(Dt1ShadowOrientation, Ds1MainIndex(cell), Ds1SubIndex(cell));
                    if (tile) AddToCell(list, Ds1Prop1(cell), tile);
                    else ++missingTiles_;
                }
            }
            for (int w = 0; w < wallLayerCount_; ++w) {
                const auto layer = walls_[static_cast<std::size_t>(w)];
                const auto orientations = orientations_[static_cast<std::size_t>(w)];
                if (layer.empty()) continue;
                const std::uint8_t* cell = &layer[at];
                if (Ds1Prop1(cell) == 0) continue;
                // A file that ends right after a wall layer leaves that layer without
                // orientations; its cells are then looked up with orientation 0.
                const int o = orientations.empty() ? 0 : orientations[at];
                const int mainIndex = Ds1MainIndex(cell);
                const int subIndex = Ds1SubIndex(cell);
                const Dt1Tile* tile = FindTile(o, mainIndex, subIndex);
                // For orientation 18, main 4, sub 2 the tries are (18, 4, 2), (19, 4, 2) and last
                // (19, 4, 0).
                if (!tile && (o == Ds1LowerWallA || o == Ds1LowerWallB)) {
                    const int other = o == Ds1LowerWallA ? Ds1LowerWallB : Ds1LowerWallA;
                    tile = FindTile(other, mainIndex, subIndex);
                    if (!tile) tile = FindTile(other, mainIndex, 0);
                }
                if (!tile) {
                    if (!Ds1Hidden(cell)) ++missingTiles_;
                    continue;
                }
                if (!Ds1Hidden(cell)) AddWall(list, tile, Ds1Prop1(cell));
            }
        }
    }
}

std::optional<Fault> Ds1File::MissingFilesFault() const {
    if (missingFilePaths_.empty()) return std::nullopt;
    std::string names;
    for (const std::string& name : missingFilePaths_) names += (names.empty() ? "" : ", ") + name;
    // The sentence names the missing files itself: "MAP: tile files not found: A, B".
    return Fault{.kind = FaultKind::BadInput,
                 .format = "DS1",
                 .file = path,
                 .detail = "tile files not found: " + names,
                 .severity = FaultSeverity::Warning};
}

// One tile in one cell is enough to return nothing; the entries missing beside it are told only by
// MissingTiles(). A map with no entries at all returns nothing too, since nothing was looked for.
std::optional<Fault> Ds1File::NoTileFoundFault() const {
    if (missingTiles_ == 0) return std::nullopt;
    for (const CellDrawList& list : cellDrawLists_)
        if (!list.empty()) return std::nullopt;
    return Fault{.kind = FaultKind::NotFound,
                 .format = "DS1",
                 .file = path,
                 .detail = "no tile of the map was found in its tile files (" + std::to_string(missingTiles_) +
                           " looked for)"};
}

// A column step moves 80 pixels right and a row step 80 left, while CellY goes 40 down for either.
// Subtracting the halved sizes puts the middle cell at (-80, 4): in a 10 x 10 map, that is row 5,
// column 5.
std::int64_t Ds1File::CellX(int row, int column) const {
    const std::int64_t h = rows_ / 2, g = columns_ / 2;
    return (std::int64_t{column} - row) * 80 + (h - g) * 80 - 80;
}

std::int64_t Ds1File::CellY(int row, int column) const {
    const std::int64_t h = rows_ / 2, g = columns_ / 2;
    return (std::int64_t{column} + row) * 40 - (h + g) * 40 + 4;
}

// Each kind is a single bit, so callers can join kinds into a mask. Lower walls, 18 and 19, fall
// under the default and count as walls.
int TileKindOf(const Dt1Tile& tile) {
    switch (tile.orientation) {
        case Dt1FloorOrientation: return DrawFloors;
        case Dt1ShadowOrientation: return DrawShadows;
        case Dt1RoofOrientation: return DrawRoofs;
        default: return DrawWalls;
    }
}

// The keys order tiles only within their cell. Between cells the visiting order counts, so a later
// cell paints over an earlier one whatever the kinds.
void Ds1File::DrawMap(DibBitmap& target, std::int64_t x, std::int64_t y, const TileClip& clip,
                      const DrawingColors& colors, int kinds) const {
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const std::int64_t cx = x + CellX(r, c);
            const std::int64_t cy = y + CellY(r, c);
            for (const CellDrawEntry& e : Cell(r, c))
                if (TileKindOf(*e.tile) & kinds) DrawTile(*e.tile, target, cx, cy, clip, colors);
        }
}

TileClip Ds1File::MapBounds(int kinds) const {
    // The box starts inside out so that the first block sets every edge. If no block is met it
    // stays that way, and the check at the end turns it into the empty box.
    TileClip box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            for (const CellDrawEntry& e : Cell(r, c)) {
                const Dt1Tile& t = *e.tile;
                // A tile without blocks would leave low and high at their extreme start values and
                // spoil the box.
                if (t.blocks.empty() || !(TileKindOf(t) & kinds)) continue;
                const std::int64_t top = TileBlockOrigin(t, CellY(r, c));
                int low = INT32_MAX, high = INT32_MIN;
                for (const Dt1Block& b : t.blocks) {
                    low = std::min(low, b.y);
                    high = std::max(high, b.y + (b.Isometric() ? Dt1IsometricRows : Dt1BlockWidth));
                    box.left = std::min(box.left, CellX(r, c) + b.x);
                    box.right = std::max(box.right, CellX(r, c) + b.x + Dt1BlockWidth);
                }
                box.top = std::min(box.top, top + low);
                box.bottom = std::max(box.bottom, top + high);
            }
    if (box.right <= box.left) return TileClip{};
    return box;
}

}  // namespace kq
