// The routines viewers write their information pane with.
#include "platform/window_manager.h"
#include "viewers/view_state.h"
#include "viewers/viewer.h"

namespace kq {

void Viewer::DrawTabbedLine(DeviceContext& dc, int x, int y, std::string_view text) {
    // Default stops, counted from the line's own start so that the columns of
    // each block line up.
    dc.TabbedTextOut(x, y, text, {}, x);
}

void Viewer::DrawTextLine(DeviceContext& dc, int x, int y, std::string_view text) { dc.TextOut(x, y, text); }

void Viewer::AddDetailLine(std::string_view text) { ListAddString(MainControl(DetailListId), text); }

}  // namespace kq
