// The routines viewers write their information pane with.
#include <algorithm>
#include <iterator>

#include "platform/resources.h"
#include "platform/window_manager.h"
#include "viewers/view_state.h"
#include "viewers/viewer.h"

namespace kq {

namespace {

// The main window's template and the panes viewers write in: the
// information area and the two drawing areas.
constexpr int MainWindowTemplateId = 1638;
constexpr int Panes[] = {InformationFrameId, 1087, 1086};

}  // namespace

Point Viewer::PaneShift(int x, int y) {
    const DialogTemplate* main = FindDialogTemplate(MainWindowTemplateId);
    const Hwnd window = FindDialogByTemplate(MainWindowTemplateId);
    if (!main || !window) return {};
    for (const ControlTemplate& c : main->controls) {
        if (std::find(std::begin(Panes), std::end(Panes), c.id) == std::end(Panes)) continue;
        const int left = DialogUnitsToPixelsX(c.x);
        const int top = DialogUnitsToPixelsY(c.y);
        if (x < left || y < top || x >= left + DialogUnitsToPixelsX(c.width) || y >= top + DialogUnitsToPixelsY(c.height))
            continue;
        const Hwnd pane = GetDlgItem(window, c.id);
        if (!pane) return {};
        const Rect now = GetWindowRect(pane);
        return {now.left - left, now.top - top};
    }
    return {};
}

void Viewer::DrawTabbedLine(DeviceContext& dc, int x, int y, std::string_view text) {
    // The places are those of the window at its template's size; a pane the
    // larger window moved takes its lines along.
    const Point shift = PaneShift(x, y);
    x += shift.x;
    y += shift.y;
    // Default stops, counted from the line's own start so that the columns of
    // each block line up.
    dc.TabbedTextOut(x, y, text, {}, x);
}

void Viewer::DrawTextLine(DeviceContext& dc, int x, int y, std::string_view text) {
    const Point shift = PaneShift(x, y);
    dc.TextOut(x + shift.x, y + shift.y, text);
}

void Viewer::AddDetailLine(std::string_view text) { ListAddString(MainControl(DetailListId), text); }

}  // namespace kq
