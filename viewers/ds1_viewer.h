#pragma once
// The viewer of DS1 level maps: the level preset and level type lists, the
// whole map drawn from its tile files at the zoom and pan, a note of what
// could not be drawn, and the "Preview" button for the level preview window.
#include <memory>

#include "level/ds1_file.h"
#include "level/level_state.h"
#include "viewers/viewer.h"

namespace kq {

inline constexpr int LevelTypeListId = 40901;
inline constexpr int LevelPresetListId = 40902;

class Ds1Viewer : public Viewer {
public:
    // The level tables and the level type chosen last come from `levels`
    // (the application's), which the viewer also tells the type chosen in
    // its list; without it the map has no tables and opens with type 1.
    Ds1Viewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize,
              LevelState* levels = nullptr);
    ~Ds1Viewer() override;

    void SaveRelatedFiles(int archiveSlot) override;
    void FillDirectionList() override;
    void BuildLevelSurfaces(void* levelPreviewWindow) override;
    void DrawLevelView(DibBitmap& target, int x, int y) override;
    void OnCommand(WParam wParam, LParam lParam) override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;


    std::unique_ptr<Ds1File> resource;
    int dt1Mask = -1;
    // The level type the tiles are loaded for: the map's own, or the type
    // box's choice.
    int levelType = 1;

private:
    TextTable* PresetTable() const { return levels_ ? levels_->presetTable.get() : nullptr; }
    TextTable* TypeTable() const { return levels_ ? levels_->typeTable.get() : nullptr; }
    TextTable* LevelsTable() const { return levels_ ? levels_->levelsTable.get() : nullptr; }

    LevelState* levels_;

    void LoadTiles();
    void ReloadTiles();
    void DrawNotes(DeviceContext& dc);
    void PlaceLists();
};

}  // namespace kq
