#pragma once
// The level preview window: the whole level at full scale in a fixed
// 640 x 480 view. Every tile of the level is turned once into a surface with
// a transparent colour; a click makes the clicked point glide to the centre
// and a held button keeps the view moving towards the pointer. Frames are
// drawn incrementally: the part of the previous frame that stays visible is
// moved, only the strips the move uncovers are drawn again. The scroll
// position is the shared PanX and PanY, so the main window's level view
// follows it.
//
// (The window the description calls LevelPreviewWindow: that name is the
// main window's reference to it, viewers/view_state.h.)
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "level/dt1_file.h"
#include "level/tile_surface.h"
#include "sprites/drawing_colors.h"
#include "ui/dialog_window.h"

namespace kq {

class Viewer;

inline constexpr int LevelViewWidth = 640;
inline constexpr int LevelViewHeight = 480;
inline constexpr int LevelViewTemplate = 129;
inline constexpr WParam LevelScrollTimerId = 1;
// The back surface's clear value: what shows where the level has no tile.
inline constexpr std::uint32_t LevelViewBackground = 0xFF00FF;

struct LevelSurfaceEntry {
    int x = 0, y = 0;  // top-left corner relative to the level's centre point
    int width = 0, height = 0;
    std::shared_ptr<const TileSurface> image;
};

class LevelView : public DialogWindow {
public:
    explicit LevelView(Window* mainWindow);
    ~LevelView() override;

    void OnInitDialog() override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    void OnDestroy() override;
    void OnLButtonDown(WParam keys, Point point) override;
    void OnLButtonUp(WParam keys, Point point) override;
    void OnMouseMove(WParam keys, Point point) override;
    LResult DialogProc(std::uint32_t message, WParam wParam, LParam lParam) override;

    // Discards the entries, then has the viewer build them.
    void SetViewer(Viewer* newViewer);
    // One entry for the bitmap at (x, y).
    void AddSurface(const DibBitmap& bitmap, int x, int y);
    // The tile's entry with its anchor at the cell position (x, y); a tile
    // used in many cells is turned into a surface once.
    void AddTile(const Dt1Tile& tile, int x, int y);

    // One step of the glide, `elapsed` seconds after the previous one.
    void ScrollTick(double elapsed);
    // Draws the next frame into the back surface (incrementally unless a
    // full redraw is due) and makes it the shown frame.
    void RenderFrame();
    const DibBitmap& Frame() const { return *shown_; }
    bool Scrolling() const { return scrolling_; }

    Viewer* viewer = nullptr;
    std::vector<LevelSurfaceEntry> surfaces;
    int viewWidth = LevelViewWidth;
    int viewHeight = LevelViewHeight;
    int lastPanX = 0;
    int lastPanY = 0;
    bool fullRedraw = true;
    bool tracking = false;
    double remainingX = 0;
    double remainingY = 0;
    // Pixels drawn from tile surfaces by the last frame (not counting the
    // moved part): how much an incremental frame saved.
    std::int64_t lastDrawnArea = 0;

private:
    // The colours of the viewer that builds the surfaces.
    DrawingColors ViewerColors() const;
    void StartScrolling();
    void StopScrolling();
    void RedrawNow();

    std::unique_ptr<DibBitmap> shown_;
    std::unique_ptr<DibBitmap> back_;
    std::unordered_map<const Dt1Tile*, std::shared_ptr<const TileSurface>> tileSurfaces_;
    std::unordered_map<const TileSurface*, Point> offsets_;
    Point pointer_{};
    bool scrolling_ = false;
};

class Ds1File;
// Every cell's tiles, row by row and in each cell in drawing order, at the
// cell's place relative to the level's centre; roofs after all other tiles,
// so that they lie above every wall and floor. `progress` gets the percent
// of rows done.
void AddLevelSurfaces(LevelView& view, const Ds1File& map, const std::function<void(int)>& progress);

}  // namespace kq
