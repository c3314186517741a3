/*
 * Supplies the behaviour viewers share: filling the main window's lists, starting an export and
 * choosing colours. The list contents come from the virtual count methods, so a derived viewer
 * changes them by overriding those. Refilling the directions also refills the frames, and a save
 * command runs SaveAs, which passes this viewer to the export driver along with a callback for
 * switching direction.
 */
#include "viewers/viewer.h"

#include <algorithm>

#include "viewers/save_as.h"
#include "platform/message_box.h"
#include "platform/window_manager.h"
#include "sprites/palette_choice.h"
#include "ui/dialog_window.h"
#include "viewers/format_text.h"
#include "viewers/view_state.h"

namespace kq {

Viewer::Viewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_, int fileSize_)
    : fileSize(fileSize_), mainWindow(mainWindow_), fileBytes(fileBytes_), filePath(filePath_) {}

Viewer::~Viewer() { bitCursor = 0; }

Hwnd Viewer::MainControl(int id) const { return mainWindow ? GetDlgItem(mainWindow->hwnd, id) : 0; }

void Viewer::FillDirectionList() {
    const Hwnd list = MainControl(DirectionListId);
    // Must be read before the reset, which drops the selection. With 5 selected and 8 entries
    // refilled it stays 5; with 4 entries it falls back to 0.
    const int previous = ListGetCurSel(list);
    ListResetContent(list);
    const int count = GetDirectionCount();
    for (int d = 0; d < count; ++d) ListAddString(list, FormatText("%2i", d));
    ListSetCurSel(list, previous >= 0 && previous < count ? previous : 0);
    FillFrameList();
}

void Viewer::FillFrameList() {
    const Hwnd list = MainControl(FrameListId);
    ListResetContent(list);
    const int count = GetFrameCount();
    for (int f = 0; f < count; ++f) ListAddString(list, FormatText("%i", f));
    ListSetCurSel(list, 0);
}

void Viewer::FillFrameListKeepingSelection() {
    const Hwnd list = MainControl(FrameListId);
    const int previous = ListGetCurSel(list);
    ListResetContent(list);
    const int count = GetFrameCount();
    for (int f = 0; f < count; ++f) ListAddString(list, FormatText("%i", f));
    ListSetCurSel(list, previous >= 0 && previous < count ? previous : 0);
}

Rect& Viewer::GetPreviewRect(Rect& out) {
    // A child's window rectangle is already in the parent's client area.
    const Rect frame = GetWindowRect(MainControl(PreviewFrameId));
    // Leaves the frame's one-pixel border unpainted. A control under three pixels wide or high
    // gives an empty or inverted rectangle, so callers check the size.
    out = {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    return out;
}

void Viewer::OnCommand(WParam wParam, LParam) {
    if (LoWord(wParam) == SaveAsCommand) SaveAs();
}

void Viewer::SaveAs() {
    SaveAsDirections directions;
    const int shown = mainWindow ? ListGetCurSel(MainControl(DirectionListId)) : -1;
    // The list's selection wins; without a main window or a selection, the viewer's own direction
    // is used.
    directions.shown = shown >= 0 ? shown : direction;
    directions.direction = direction;
    directions.count = GetDirectionCount();
    // Returns the direction the viewer holds afterwards, which can differ from d: the base
    // SetDirection changes nothing.
    directions.select = [this](int d) {
        SetDirection(d, 0);
        return direction;
    };
    RunSaveAs(*this, filePath, directions, Colors().background, exportMemory);
}

void Viewer::ComputeBoundsFromFrames() {
    // Starts inverted so that the first frame's box replaces these values. With no frames the box
    // stays inverted.
    boundsLeft = boundsTop = 32000;
    boundsRight = boundsBottom = -32000;
    for (int i = 0; i < GetFrameCount(); ++i) {
        boundsLeft = std::min(boundsLeft, GetFrameLeft(i));
        boundsTop = std::min(boundsTop, GetFrameTop(i));
        boundsRight = std::max(boundsRight, GetFrameRight(i));
        boundsBottom = std::max(boundsBottom, GetFrameBottom(i));
    }
}

const Palette* Viewer::GetPalette() { return Colors().palette; }

DrawingColors Viewer::Colors() const { return paletteChoice ? ColorsOf(*paletteChoice) : DrawingColors{}; }

}  // namespace kq
