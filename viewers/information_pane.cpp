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

void Viewer::DrawTabbedBlock(DeviceContext& dc, int x, const std::vector<PaneLine>& lines) {
    // The value column: past the widest label by a gap of a few pixels.
    constexpr int Gap = 10;
    int widest = 0;
    for (const PaneLine& line : lines) {
        const std::string_view text = line.text;
        widest = std::max(widest, dc.GetTextExtent(text.substr(0, text.find('\t'))).width);
    }
    const int column = widest + Gap;
    for (const PaneLine& line : lines) {
        const std::string_view text = line.text;
        const std::size_t tab = text.find('\t');
        const Point shift = PaneShift(x, line.y);
        if (tab == std::string_view::npos) {
            dc.TextOut(x + shift.x, line.y + shift.y, text);
            continue;
        }
        // A run of k tabs meets k stops ending at the column, one pixel
        // apart: whatever k is, the value starts at the column.
        const std::size_t run = std::min<std::size_t>(text.find_first_not_of('\t', tab) - tab, Gap - 1);
        std::vector<int> stops;
        for (std::size_t k = run; k > 0; --k) stops.push_back(column - static_cast<int>(k) + 1);
        dc.TabbedTextOut(x + shift.x, line.y + shift.y, text, stops, x + shift.x);
    }
}

void Viewer::DrawTextLine(DeviceContext& dc, int x, int y, std::string_view text) {
    const Point shift = PaneShift(x, y);
    dc.TextOut(x + shift.x, y + shift.y, text);
}

void Viewer::AddDetailLine(std::string_view text) { ListAddString(MainControl(DetailListId), text); }

}  // namespace kq
