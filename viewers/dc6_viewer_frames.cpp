// The DC6 viewer's frame boxes and frame drawing, as the export driver uses
// them: frame mode places a frame at its Left and Top, page mode hands out
// whole pages of the first page's size.
#include <algorithm>
#include <cstdint>

#include "sprites/frame_drawing.h"
#include "viewers/current_map_blit.h"
#include "viewers/dc6_viewer.h"
#include "viewers/pixel_rounding.h"

namespace kq {

void Dc6Viewer::ComputeBounds(int displayDirection) {
    boundsLeft = boundsTop = 32000;
    boundsRight = boundsBottom = -32000;
    if (!resource) return;
    if (pageMode) {
        const Dc6Page& first = resource->GetPage(0);
        boundsLeft = boundsTop = 0;
        boundsRight = first.width - 1;
        boundsBottom = first.height - 1;
        return;
    }
    const int fileDirection = FileDirectionOf(displayDirection);
    const int base = fileDirection * resource->GetFramesPerDirection();
    for (int i = 0; i < GetFrameCount(); ++i) {
        const int n = i + base;
        boundsLeft = std::min(boundsLeft, GetFrameLeft(n));
        boundsTop = std::min(boundsTop, GetFrameTop(n));
        boundsRight = std::max(boundsRight, GetFrameRight(n));
        boundsBottom = std::max(boundsBottom, GetFrameBottom(n));
    }
}

void Dc6Viewer::DrawFrame(DeviceContext&, DibBitmap& target, int displayDirection, int frame, int x, int y) {
    if (!resource) return;
    if (pageMode) {
        BlitDc6Page(*resource, target, frame);
        return;
    }
    const int n = AbsoluteFrame(FileDirectionOf(displayDirection), frame);
    if (n < 0) return;
    const Dc6FrameHeader h = resource->GetFrameHeader(n);
    BlitThroughCurrentMap(*resource, target, n, ClampToInt(std::int64_t{x} + h.left),
                          ClampToInt(std::int64_t{y} + h.top));
}

// The frame numbers are absolute already; the base's `direction`, always 0
// here, moves them by whole directions.
int Dc6Viewer::FrameHeaderOf(int frame) const {
    if (!resource) return -1;
    const std::int64_t n = std::int64_t{frame} + std::int64_t{resource->GetFramesPerDirection()} * direction;
    return n >= 0 && n < resource->GetFrameCount() ? static_cast<int>(n) : -1;
}

int Dc6Viewer::GetFrameLeft(int frame) {
    if (pageMode || !resource) return 0;
    return resource->GetFrameHeader(FrameHeaderOf(frame)).left;
}

int Dc6Viewer::GetFrameTop(int frame) {
    if (pageMode || !resource) return 0;
    return resource->GetFrameHeader(FrameHeaderOf(frame)).top;
}

int Dc6Viewer::GetFrameRight(int frame) {
    if (!resource) return -1;
    if (pageMode) return resource->GetPage(0).width - 1;
    return ClampToInt(std::int64_t{resource->GetFrameHeader(FrameHeaderOf(frame)).width} + GetFrameLeft(frame) - 1);
}

int Dc6Viewer::GetFrameBottom(int frame) {
    if (!resource) return -1;
    if (pageMode) return resource->GetPage(0).height - 1;
    return ClampToInt(std::int64_t{resource->GetFrameHeader(FrameHeaderOf(frame)).height} + GetFrameTop(frame) - 1);
}

}  // namespace kq
