// The DC6 viewer's frame boxes and frame drawing, as the export driver uses
// them: frame mode places a frame where the preview draws it around the
// sprite's origin, page mode hands out whole pages of the first page's size.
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
    for (int i = 0; i < GetFrameCount(); ++i) {
        const int n = AbsoluteFrame(fileDirection, i);
        if (n < 0) continue;
        const Dc6FrameBox box = FrameBox(n);
        boundsLeft = std::min(boundsLeft, box.left);
        boundsTop = std::min(boundsTop, box.top);
        boundsRight = std::max(boundsRight, box.right);
        boundsBottom = std::max(boundsBottom, box.bottom);
    }
}

// Where the preview draws the frame relative to the sprite's origin: a
// sprite with offsets stands on the row above Top; a picture whose frames
// all have Left and Top 0 (an interface picture) is drawn from the origin
// down.
Dc6Viewer::Dc6FrameBox Dc6Viewer::FrameBox(int n) const {
    const Dc6FrameHeader h = resource ? resource->GetFrameHeader(n) : Dc6FrameHeader{};
    const bool anchored = !offsetsAllZero_;
    const int left = anchored ? h.left : 0;
    const int top = anchored ? ClampToInt(std::int64_t{h.top} - h.height) : 0;
    return {left, top, ClampToInt(std::int64_t{left} + h.width - 1), ClampToInt(std::int64_t{top} + h.height - 1)};
}

void Dc6Viewer::DrawFrame(DeviceContext&, DibBitmap& target, int displayDirection, int frame, int x, int y) {
    if (!resource) return;
    if (pageMode) {
        BlitDc6Page(*resource, target, frame);
        return;
    }
    const int n = AbsoluteFrame(FileDirectionOf(displayDirection), frame);
    if (n < 0) return;
    // As the preview and the game place it, so frames of different heights
    // stand on one line.
    const Dc6FrameBox box = FrameBox(n);
    BlitThroughCurrentMap(*resource, target, n, ClampToInt(std::int64_t{x} + box.left),
                          ClampToInt(std::int64_t{y} + box.top));
}

// Frame numbers count within the current direction (the display direction
// SetDirection chose), as the export driver asks for them.
int Dc6Viewer::FrameHeaderOf(int frame) const { return AbsoluteFrame(FileDirectionOf(direction), frame); }

int Dc6Viewer::GetFrameLeft(int frame) {
    if (pageMode || !resource) return 0;
    return FrameBox(FrameHeaderOf(frame)).left;
}

int Dc6Viewer::GetFrameTop(int frame) {
    if (pageMode || !resource) return 0;
    return FrameBox(FrameHeaderOf(frame)).top;
}

int Dc6Viewer::GetFrameRight(int frame) {
    if (!resource) return -1;
    if (pageMode) return resource->GetPage(0).width - 1;
    return FrameBox(FrameHeaderOf(frame)).right;
}

int Dc6Viewer::GetFrameBottom(int frame) {
    if (!resource) return -1;
    if (pageMode) return resource->GetPage(0).height - 1;
    return FrameBox(FrameHeaderOf(frame)).bottom;
}

}  // namespace kq
