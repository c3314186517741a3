#pragma once
// The preview of the sprite viewers: an 8-bit bitmap of the preview area's
// size at the current zoom, cleared with the background index, drawn into by
// the viewer and stretched over the area.
#include <functional>

#include "platform/device_context.h"

namespace kq {

class DibBitmap;
class Viewer;

// `draw` gets the bitmap. An area smaller than one bitmap pixel shows
// nothing and reports nothing.
void DrawZoomedPreview(Viewer& viewer, DeviceContext& dc, const std::function<void(DibBitmap&)>& draw);

}  // namespace kq
