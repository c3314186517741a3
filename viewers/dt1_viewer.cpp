/*
 * Parses a DT1 tile set once in the constructor and shows the tile selected in the frame list, its
 * header as text and its picture in the zoomed preview. GetFrameCount gives the list one entry per
 * tile, and Paint uses the selected index directly as the tile number. Save As is greyed both on
 * opening and on closing.
 */
#include "viewers/dt1_viewer.h"

#include <span>

#include "level/tile_drawing.h"
#include "platform/window_manager.h"
#include "ui/dialog_window.h"
#include "ui/fault_box.h"
#include "viewers/format_text.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/zoomed_preview.h"

namespace kq {

Dt1Viewer::Dt1Viewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                     int fileSize_)
    : Viewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    busy = 1;
    // Null bytes or a size that is not positive reach the reader as an empty span; a problem it
    // finds is shown, but the resource is kept.
    const std::size_t size = fileBytes && fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0;
    resource = std::make_unique<Dt1File>(filePath, std::span<const std::uint8_t>(fileBytes, size));
    if (const auto problem = resource->Problem()) ShowFault(*problem);
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
    busy = 0;
}

Dt1Viewer::~Dt1Viewer() {
    busy = 1;
    resource.reset();
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
    busy = 0;
}

int Dt1Viewer::GetFrameCount() { return resource ? resource->GetTileCount() : 0; }

// Places the anchor 80 pixels left of the centre, then adds the pan: a width of 400 with no pan
// gives 200 - 80 = 120.
int Dt1Viewer::AnchorX(int bitmapWidth) { return bitmapWidth / 2 + RoundToInt(PanX) - 80; }
// The half height is rounded up before 40 is taken off: 301 gives 301 - 150 - 40 = 111.
int Dt1Viewer::AnchorY(int bitmapHeight) { return bitmapHeight - bitmapHeight / 2 - 40 + RoundToInt(PanY); }

void Dt1Viewer::Paint(DeviceContext& dc, bool, const Rect&) {
    if (!resource) return;
    const int t = ListGetCurSel(MainControl(FrameListId));
    // Older versions stop here, before any tile header is read or drawn.
    if (resource->Version() < Dt1FirstTileVersion) {
        DrawTextLine(dc, 20, 20, "Can't display this version");
        return;
    }
    DrawTabbedLine(dc, 20, 20, FormatText("Version : \t%d", resource->Version()));
    DrawTabbedLine(dc, 20, 36, FormatText("Unknown : \t%d", resource->Unknown()));
    DrawTabbedLine(dc, 20, 52, FormatText("Tiles : \t%d", resource->StatedTileCount()));
    // With no selection the index is -1. The file's own header lines are already drawn by then, so
    // they show even without a tile.
    if (t < 0 || t >= resource->GetTileCount()) return;
    const Dt1Tile& tile = resource->GetTile(t);
    const std::string lines[] = {
        FormatText("Direction : \t%d", tile.direction),
        FormatText("Roof Height : \t%d", tile.roofHeight),
        FormatText("Sound : \t%d", tile.sound),
        FormatText("Animated : \t%d", tile.animated),
        FormatText("Height : \t%d", tile.height),
        FormatText("Width : \t%d", tile.width),
        FormatText("Unknown04 : \t%d", tile.unknown04),
        FormatText("Orientation : \t%d", tile.orientation),
        FormatText("Main/Sub Index : \t%d / %d", tile.mainIndex, tile.subIndex),
        FormatText("Frame/Rarity : \t%d", tile.rarity),
        FormatText("Unknown05 : \t%08x", tile.unknown05),
        FormatText("Blocks : \t%d", tile.blockCount),
        FormatText("Block length : \t%d", tile.blockLength),
    };
    int y = 20;
    for (const std::string& line : lines) {
        DrawTabbedLine(dc, 340, y, line);
        y += 16;
    }
    // The callback captures `tile` by reference, which holds because the resource is not changed
    // during the paint.
    DrawZoomedPreview(*this, dc, [&](DibBitmap& bitmap) {
        const TileClip clip{0, 0, bitmap.Width(), bitmap.Height()};
        DrawTile(tile, bitmap, AnchorX(bitmap.Width()), AnchorY(bitmap.Height()), clip, Colors());
    });
}

}  // namespace kq
