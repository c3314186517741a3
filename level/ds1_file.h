#pragma once
// A DS1 level map: the parsed layers, the up to 32 tile files its level type
// and preset name, each cell's tiles in drawing order, and drawing the whole
// map. A cell entry that no loaded tile file holds is left out and counted.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/game_file_source.h"
#include "archive/text_table.h"
#include "level/dt1_file.h"
#include "platform/fault.h"
#include "level/ds1_layout.h"
#include "level/tile_drawing.h"

namespace kq {

inline constexpr int Ds1TileSlots = 32;

// Which tiles DrawMap draws, by their Orientation: floors 0, shadows 13,
// roofs 15, walls (and every other kind) the rest.
inline constexpr int DrawFloors = 1;
inline constexpr int DrawWalls = 2;
inline constexpr int DrawRoofs = 4;
inline constexpr int DrawShadows = 8;
inline constexpr int DrawAllKinds = 15;
int TileKindOf(const Dt1Tile& tile);

struct CellDrawEntry {
    int key = 0;
    const Dt1Tile* tile = nullptr;
};
// Ascending keys; an entry goes after those with the same key.
using CellDrawList = std::vector<CellDrawEntry>;
void AddToCell(CellDrawList& list, int key, const Dt1Tile* tile);

// Told how far a long step of a map has come (a progress bar in the
// desktop program): Start with the number of steps, then one Step each.
class TileLoadProgress {
public:
    virtual ~TileLoadProgress() = default;
    virtual void Start(int steps) = 0;
    virtual void Step() = 0;
};

class Ds1File : public Counted {
public:
    // Only parses: the tiles come from SetTileFiles or LoadLevelTiles. The
    // tile loads and cell-list builds step `progress` when it is given (it
    // must outlive the map, or be replaced with SetProgress first).
    Ds1File(std::string_view path, std::span<const std::uint8_t> bytes, TileLoadProgress* progress = nullptr);
    Ds1File(const Ds1File&) = delete;
    Ds1File& operator=(const Ds1File&) = delete;

    void SetProgress(TileLoadProgress* progress) { progress_ = progress; }

    // The level type's files named by the mask, from the level types table
    // (none without one), then the cell draw lists. The files come through
    // `files`; those it does not have are kept as MissingFilePaths, without
    // a message.
    void LoadLevelTiles(int levelType, int dt1Mask, const GameFileSource& files, TextTable* levelTypes);
    // Slot i gets files[i] (those beyond 32 are dropped), then the cell draw
    // lists are built.
    void SetTileFiles(std::vector<std::unique_ptr<Dt1File>> files);

    // Every cell's tiles of the kinds asked for; (x, y) is the map's anchor.
    void DrawMap(DibBitmap& target, std::int64_t x, std::int64_t y, const TileClip& clip, const DrawingColors& colors,
                 int kinds = DrawAllKinds) const;
    // The box every drawn tile lies in, relative to the map's anchor; empty
    // (right <= left) for a map without tiles.
    TileClip MapBounds(int kinds = DrawAllKinds) const;

    // Where cell (r, c)'s anchor lies relative to the map's anchor.
    std::int64_t CellX(int row, int column) const;
    std::int64_t CellY(int row, int column) const;

    int Version() const { return version_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int WallLayerCount() const { return wallLayerCount_; }
    int FloorLayerCount() const { return floorLayerCount_; }
    int LevelType() const { return levelType_; }
    int Dt1Mask() const { return dt1Mask_; }
    const Dt1File* TileFile(int slot) const { return dt1Files_[static_cast<std::size_t>(slot)].get(); }
    const CellDrawList& Cell(int row, int column) const {
        return cellDrawLists_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                              static_cast<std::size_t>(column)];
    }
    // Floor, wall and shadow entries of the map that no loaded file holds.
    int MissingTiles() const { return missingTiles_; }
    // Tile files the mask asks for that could not be read.
    int MissingFiles() const { return missingFiles_; }
    // Their game paths, in slot order.
    const std::vector<std::string>& MissingFilePaths() const { return missingFilePaths_; }
    // One warning naming every missing tile file; nullopt when none is.
    std::optional<Fault> MissingFilesFault() const;
    // An error when the map has cell entries and not one of them was found
    // in the tile files: there is nothing to draw.
    std::optional<Fault> NoTileFoundFault() const;
    // The tile files the map itself lists (the editor's names, as written).
    const std::vector<std::string>& ListedFiles() const { return listedFiles_; }
    // What was wrong with the map's own bytes; empty when sound.
    const std::string& Damage() const { return damage_; }
    // The same as a fault for the caller to show; nothing when sound.
    std::optional<Fault> Problem() const;
    // The loaded tile files' damage, one fault each in slot order.
    FaultList TileFileFaults() const;

    // Layer cells (4 bytes each) or empty spans for layers the file lacks.
    std::span<const std::uint8_t> WallLayer(int i) const { return walls_[static_cast<std::size_t>(i)]; }
    std::span<const std::uint8_t> OrientationLayer(int i) const { return orientations_[static_cast<std::size_t>(i)]; }
    std::span<const std::uint8_t> FloorLayer(int i) const { return floors_[static_cast<std::size_t>(i)]; }
    std::span<const std::uint8_t> ShadowLayer() const { return shadow_; }

    std::string path;

private:
    void Parse();
    void Refuse(std::string reason);
    void BuildCellDrawLists();
    void IndexTiles();
    const Dt1Tile* FindTile(int orientation, int mainIndex, int subIndex) const;
    void AddWall(CellDrawList& list, const Dt1Tile* tile, int prop1) const;

    CountedBytes bytes_;
    int version_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int wallLayerCount_ = 0;
    int floorLayerCount_ = 0;
    std::array<std::span<const std::uint8_t>, Ds1MaxWallLayers> walls_{};
    std::array<std::span<const std::uint8_t>, Ds1MaxWallLayers> orientations_{};
    std::array<std::span<const std::uint8_t>, Ds1MaxFloorLayers> floors_{};
    std::span<const std::uint8_t> shadow_{};
    std::array<std::unique_ptr<Dt1File>, Ds1TileSlots> dt1Files_{};
    int levelType_ = 0;
    int dt1Mask_ = 0;
    FloorTileIndex floorIndex_;
    // The first tile, in slot and file order, per orientation, main and sub.
    std::unordered_map<std::uint64_t, const Dt1Tile*> tileIndex_;
    // A tile's file and position, for the tile after a corner.
    std::unordered_map<const Dt1Tile*, std::pair<int, int>> tilePlace_;
    std::vector<CellDrawList> cellDrawLists_;
    int missingTiles_ = 0;
    int missingFiles_ = 0;
    std::vector<std::string> missingFilePaths_;
    std::vector<std::string> listedFiles_;
    std::string damage_;
    TileLoadProgress* progress_ = nullptr;
};

}  // namespace kq
