/*
 * Renders a viewer's picture into a temporary bitmap at unzoomed scale and stretches it over the
 * preview area, so the callback draws in bitmap pixels and needn't apply the zoom.
 */
#include "viewers/zoomed_preview.h"

#include <cstdint>

#include "ui/fault_box.h"
#include "sprites/dib_bitmap.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/viewer.h"

namespace kq {

void DrawZoomedPreview(Viewer& viewer, DeviceContext& dc, const std::function<void(DibBitmap&)>& draw) {
    Rect r;
    viewer.GetPreviewRect(r);
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return;
    // An area 200 wide needs 100 bitmap pixels at zoom 2 and 800 at 0.25.
    const int width = RoundToInt(RectWidth(r) / ZoomFactor);
    const int height = RoundToInt(RectHeight(r) / ZoomFactor);
    if (width <= 0 || height <= 0) return;
    DibBitmap bitmap(dc, width, height, 8);
    ShowFaultOf(bitmap.Problem());
    if (!bitmap.Valid()) return;
    bitmap.Fill(static_cast<std::uint32_t>(viewer.Colors().background));
    draw(bitmap);
    bitmap.StretchTo(dc, r, StretchMode);
}

}  // namespace kq
