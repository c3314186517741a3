/*
 * Turns a level's tiles into surfaces and shows them in a window that scrolls by mouse. SetViewer
 * has the viewer fill the surface list, whose order is the drawing order. The mouse handlers set
 * how far the view has to go, and the timer passes the elapsed time to ScrollTick, which moves the
 * shared PanX and PanY and repaints at once. RenderFrame compares the pan with that of the last
 * frame, builds the new frame from the shown one and swaps the two. A change of the picture other
 * than by panning must set fullRedraw, or old pixels are kept.
 */
#include "viewers/level_view.h"

#include <algorithm>
#include <cmath>

#include "ui/fault_box.h"
#include "level/ds1_file.h"
#include "level/tile_drawing.h"
#include "platform/resources.h"
#include "platform/stopwatch.h"
#include "platform/window_manager.h"
#include "sprites/color_maps.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/viewer.h"

namespace kq {

namespace {

// At most about 100 ticks a second.
constexpr int TickMs = 10;
constexpr double ShortestTick = 0.01;
// Pixels per second along x; y moves at half that for the same direction
// component, along the 2 : 1 slope of the grid.
constexpr double SpeedX = 160;
constexpr double SpeedY = 80;
// In pixels, for each axis by itself: a distance left strictly between -2 and 2 counts as arrived
// and is not added to the pan.
constexpr double DroppedRemainder = 2;

void RegisterTemplate() {
    // The filter dialog's template when the application has registered it
    // (its controls stay hidden); else one without controls.
    if (FindDialogTemplate(LevelViewTemplate)) return;
    DialogTemplate t;
    t.id = LevelViewTemplate;
    t.caption = "Preview";
    t.width = 155;
    t.height = 54;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    RegisterDialogTemplate(t);
}

// The strip a move of d uncovers along an axis of length n, and where the
// kept part comes from and goes to.
struct AxisMove {
    int stripStart, stripEnd;
    int from, to, length;
};

// For n = 640, d = 10 keeps 630 columns, moves them from 0 to 10 and uncovers 0 to 10; d = -10
// moves them from 10 to 0 and uncovers 630 to 640. With d = 0 the strip is empty and everything is
// kept.
AxisMove Move(int d, int n) {
    if (d < 0) {
        const int k = std::max(n + d, 0);
        return {k, n, n - k, 0, k};
    }
    const int k = std::max(n - d, 0);
    return {0, n - k, 0, n - k, k};
}

}  // namespace

LevelView::LevelView(Window* mainWindow)
    : DialogWindow(mainWindow, LevelViewTemplate, "Preview"),
      lastPanX(RoundToInt(PanX)),
      lastPanY(RoundToInt(PanY)),
      shown_(std::make_unique<DibBitmap>(LevelViewWidth, LevelViewHeight, 32)),
      back_(std::make_unique<DibBitmap>(LevelViewWidth, LevelViewHeight, 32)) {
    ShowFaultOf(shown_->Problem());
    ShowFaultOf(back_->Problem());
    RegisterTemplate();
}

LevelView::~LevelView() {
    // The pointer may already name a newer preview, which must stay.
    if (LevelPreviewWindow == this) LevelPreviewWindow = nullptr;
}

void LevelView::OnInitDialog() {
    // A client area of 640 x 480 centred on the desktop's work area.
    const Rect window = GetWindowRect(hwnd);
    const Rect client = GetClientRect(hwnd);
    // Window size less client size is what the frame and caption take; adding it makes the client
    // area, not the whole window, 640 x 480.
    const int width = (RectWidth(window) - RectWidth(client)) + LevelViewWidth;
    const int height = (RectHeight(window) - RectHeight(client)) + LevelViewHeight;
    const Rect desktop = GetWorkArea();
    const int left = desktop.left + desktop.right / 2 - LevelViewWidth / 2;
    const int top = desktop.top + desktop.bottom / 2 - LevelViewHeight / 2;
    MoveWindow(hwnd, left, top, width, height, true);
    viewWidth = LevelViewWidth;
    viewHeight = LevelViewHeight;
}

void LevelView::OnDestroy() {
    // This comes before the viewer is dropped, because StopScrolling asks the viewer for the
    // preview rectangle.
    StopScrolling();
    // The object lives on until the main window deletes it; its tiles go now.
    viewer = nullptr;
    surfaces.clear();
    surfaces.shrink_to_fit();
}

void LevelView::SetViewer(Viewer* newViewer) {
    surfaces.clear();
    // The cache is keyed by tile address, so entries of an earlier level must not meet the tiles
    // of the next one.
    tileSurfaces_.clear();
    offsets_.clear();
    // Set before the build, since AddSurface and AddTile take their colours from this viewer.
    viewer = newViewer;
    fullRedraw = true;
    if (viewer) viewer->BuildLevelSurfaces(this);
    // The surfaces are built; a tile's image is kept by its entries only.
    tileSurfaces_.clear();
    offsets_.clear();
    if (hwnd) InvalidateRect(hwnd, nullptr, false);
}

DrawingColors LevelView::ViewerColors() const { return viewer ? viewer->Colors() : DrawingColors{}; }

void LevelView::AddSurface(const DibBitmap& bitmap, int x, int y) {
    std::shared_ptr<const TileSurface> image = MakeTileSurface(bitmap, ViewerColors().entries);
    if (!image) return;
    surfaces.push_back({x, y, bitmap.Width(), bitmap.Height(), std::move(image)});
}

void LevelView::AddTile(const Dt1Tile& tile, int x, int y) {
    auto found = tileSurfaces_.find(&tile);
    // A tile whose bitmap failed is remembered too, as null, so its fault is shown once and not
    // again for every cell that uses it.
    if (found == tileSurfaces_.end()) {
        TileBitmap bitmap = BuildTileBitmap(tile);
        ShowFaultOf(bitmap.problem);
        std::shared_ptr<const TileSurface> image =
            bitmap.bitmap ? std::shared_ptr<const TileSurface>(MakeTileSurface(*bitmap.bitmap, ViewerColors().entries))
                          : nullptr;
        // Where the bitmap sits relative to the anchor travels with it.
        found = tileSurfaces_.emplace(&tile, image).first;
        if (image) offsets_[image.get()] = {bitmap.x, bitmap.y};
    }
    const std::shared_ptr<const TileSurface>& image = found->second;
    if (!image) return;
    const Point offset = offsets_[image.get()];
    // A bitmap offset of (0, -80) puts the entry for cell position (80, 40) at (80, -40).
    surfaces.push_back({x + offset.x, y + offset.y, image->pixels.Width(), image->pixels.Height(), image});
}

void LevelView::RenderFrame() {
    if (!viewer) return;
    const int panX = RoundToInt(PanX);
    const int panY = RoundToInt(PanY);
    // Taken between rounded pans, so the kept pixels shift by the same whole number as the tiles
    // drawn beside them. 64 bits hold the difference of any two ints; it is narrowed only once it
    // is known to be smaller than the view.
    const std::int64_t dx64 = std::int64_t{panX} - lastPanX;
    const std::int64_t dy64 = std::int64_t{panY} - lastPanY;
    const ViewRect view{0, 0, viewWidth, viewHeight};
    ViewRect stripA = view, stripB = view;
    if (!fullRedraw && std::llabs(dx64) < viewWidth && std::llabs(dy64) < viewHeight) {
        const AxisMove h = Move(static_cast<int>(dx64), viewWidth);
        const AxisMove v = Move(static_cast<int>(dy64), viewHeight);
        // stripA is a full-height column and stripB a full-width row. When both axes move they
        // overlap in a corner, which is drawn twice and counted twice in lastDrawnArea.
        stripA = {h.stripStart, 0, h.stripEnd, viewHeight};
        stripB = {0, v.stripStart, viewWidth, v.stripEnd};
        // The kept part of the previous frame at its new place.
        CopySurface(*back_, h.to, v.to, *shown_, ViewRect{h.from, v.from, h.from + h.length, v.from + v.length});
    } else {
        // stripA is still the whole view, so this one pass draws everything.
        stripB = {};
    }
    // The back surface holds an older frame, and keyed blits leave it showing through transparent
    // pixels unless it is cleared first.
    FillSurface(*back_, stripA, LevelViewBackground);
    if (!stripB.Empty()) FillSurface(*back_, stripB, LevelViewBackground);
    lastDrawnArea = 0;
    for (const LevelSurfaceEntry& e : surfaces) {
        // At pan 0 the level's centre point lies in the middle of the view: an entry at x = -80
        // starts at 320 - 80 = 240.
        const std::int64_t left = std::int64_t{e.x} + viewWidth / 2 + panX;
        const std::int64_t top = std::int64_t{e.y} + viewHeight / 2 + panY;
        if (left >= viewWidth || top >= viewHeight || left + e.width <= 0 || top + e.height <= 0) continue;
        const ViewRect s{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + e.width),
                         static_cast<int>(top + e.height)};
        // Both strips are served before the next entry, so later entries cover earlier ones in
        // each strip alike.
        for (const ViewRect* strip : {&stripA, &stripB}) {
            const ViewRect i = Intersect(s, *strip);
            if (i.Empty()) continue;
            KeyedBlit(*back_, i, *e.image, i.left - s.left, i.top - s.top);
            lastDrawnArea += std::int64_t{i.right - i.left} * (i.bottom - i.top);
        }
    }
    lastPanX = panX;
    lastPanY = panY;
    fullRedraw = false;
    // The frame just replaced becomes the surface the next one is built in.
    std::swap(shown_, back_);
}

void LevelView::Paint(DeviceContext& dc, bool erase, const Rect&) {
    // With no erase and an unchanged pan, RenderFrame only copies the last frame over; the whole
    // view then goes to the window, whatever area was asked for.
    if (erase) fullRedraw = true;
    RenderFrame();
    dc.CopyDib(0, 0, shown_->Source());
}

void LevelView::RedrawNow() {
    if (!hwnd) return;
    InvalidateRect(hwnd, nullptr, false);
    UpdateWindow(hwnd);
}

void LevelView::StartScrolling() {
    if (scrolling_ || !hwnd) return;
    scrolling_ = true;
    SetTimer(hwnd, LevelScrollTimerId, TickMs);
}

void LevelView::StopScrolling() {
    if (!scrolling_) return;
    scrolling_ = false;
    if (hwnd) KillTimer(hwnd, LevelScrollTimerId);
    // The main window's level view shows where the glide ended.
    if (parent && parent->hwnd && viewer) {
        Rect preview;
        viewer->GetPreviewRect(preview);
        InvalidateRect(parent->hwnd, &preview, false);
    }
}

void LevelView::OnLButtonDown(WParam, Point point) {
    tracking = true;
    // Gives the first tick a target even if the mouse does not move after the press.
    pointer_ = point;
    // With the capture, moves and the release still arrive when the pointer leaves the window.
    if (hwnd) SetCapture(hwnd);
    // The result is dropped: the call makes the first tick measure from the press, not from the
    // end of an earlier glide.
    Stopwatch(StopwatchElapsed);
    RedrawNow();
    StartScrolling();
}

void LevelView::OnLButtonUp(WParam, Point point) {
    // A release at (400, 200) in the 640 x 480 view leaves (-80, 40) to pan, which brings that
    // point to the centre (320, 240).
    remainingX = viewWidth / 2 - point.x;
    remainingY = viewHeight / 2 - point.y;
    tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    StartScrolling();
}

void LevelView::OnMouseMove(WParam, Point point) { pointer_ = point; }

void LevelView::ScrollTick(double e) {
    // While the button is held the distance is measured afresh at each tick, so the view keeps
    // moving until the pointer is at the centre.
    if (tracking) {
        remainingX = viewWidth / 2 - pointer_.x;
        remainingY = viewHeight / 2 - pointer_.y;
    }
    // y is doubled because SpeedY is half of SpeedX, which keeps the path straight. For (30, 20)
    // left, the direction is (30, 40) / 50 = (0.6, 0.8); 0.1 s then moves 9.6 and 6.4 pixels,
    // again 3 : 2.
    double dirX = remainingX, dirY = 2 * remainingY;
    const double length = std::sqrt(dirX * dirX + dirY * dirY);
    if (length > 0) {
        dirX /= length;
        dirY /= length;
    }
    const double stepX = e * SpeedX * dirX;
    const double stepY = e * SpeedY * dirY;
    auto travel = [](double& pan, double& remaining, double step) {
        // The last step is cut to what is left, so the pan never runs past its target.
        if (std::fabs(remaining) > std::fabs(step)) {
            pan += step;
            remaining -= step;
        } else {
            pan += remaining;
            remaining = 0;
        }
        if (remaining > -DroppedRemainder && remaining < DroppedRemainder) remaining = 0;
    };
    travel(PanX, remainingX, stepX);
    travel(PanY, remainingY, stepY);
    // A held button keeps the timer running even at the target, since the pointer may move away
    // again.
    if (remainingX == 0 && remainingY == 0 && !tracking) StopScrolling();
    RedrawNow();
}

LResult LevelView::DialogProc(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_TIMER:
            // The scrolling_ test drops a timer message that was still queued when the glide
            // stopped.
            if (wParam == LevelScrollTimerId && scrolling_) {
                double e = Stopwatch(StopwatchElapsed);
                // A tick after 0.004 s sleeps 10 ms and moves by 0.014 s; the stopwatch is read
                // again so that the next tick does not count the sleep.
                if (e < ShortestTick) {
                    Sleep(TickMs);
                    e += ShortestTick;
                    Stopwatch(StopwatchElapsed);
                }
                ScrollTick(e);
            }
            break;
        case WM_ERASEBKGND:
        case WM_MOVE:
        case WM_SIZE: fullRedraw = true; break;
        case WM_KEYDOWN:
            // Escape closes the preview, as it closes the program's dialogs;
            // the main window keeps the object until it opens another.
            if (wParam == VK_ESCAPE) PostMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        default: DispatchMouse(message, wParam, lParam); break;
    }
    return DialogWindow::DialogProc(message, wParam, lParam);
}

void AddLevelSurfaces(LevelView& view, const Ds1File& map, const std::function<void(int)>& progress) {
    const int rows = map.Rows(), columns = map.Columns();
    const int h = rows / 2, g = columns / 2;
    struct Roof {
        const Dt1Tile* tile;
        int x, y;
    };
    std::vector<Roof> roofs;
    for (int r = 0; r < rows; ++r) {
        // Ten rows report 0, 10 and so on up to 90; 100 is not reached. Without rows the loop does
        // not run, so nothing is divided by 0.
        progress(r * 100 / rows);
        for (int c = 0; c < columns; ++c) {
            // A column further goes 80 right and 40 down, a row further 80 left and 40 down. In a
            // 10 x 10 level, cell (5, 5) lands at (-80, -40).
            const int px = c * 80 + h * 80 - r * 80 - g * 80 - 80;
            const int py = c * 40 + r * 40 - h * 40 - g * 40 - 40;
            for (const CellDrawEntry& e : map.Cell(r, c)) {
                if (e.tile->blocks.empty()) continue;
                if (e.tile->orientation == Dt1RoofOrientation) roofs.push_back({e.tile, px, py});
                else view.AddTile(*e.tile, px, py);
            }
        }
    }
    // The roofs keep their row-by-row order among themselves, so nearer ones cover those behind.
    for (const Roof& roof : roofs) view.AddTile(*roof.tile, roof.x, roof.y);
}

}  // namespace kq
