#pragma once
// How the main window's controls follow its size. The window opens at its
// template's size, which is also its smallest; the extra width is shared by
// the left column (preview, information pane, file list) and the right one
// (drawing areas, detail and palette lists), the extra height by the preview
// and the lists below it. Controls under the preview move down with it, the
// last row keeps its distance to the bottom edge.
#include "platform/rect.h"

namespace kq {

// Where a control lies when the client area is extraWidth × extraHeight
// pixels larger than the template's; `placed` is where the template put it.
// Controls the window does not know (those viewers add) keep their place.
Rect LaidOutControl(int id, const Rect& placed, int extraWidth, int extraHeight);

}  // namespace kq
