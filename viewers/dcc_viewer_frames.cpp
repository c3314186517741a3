// The DCC viewer's boxes and frame drawing for the export driver: all taken
// from the decoder's records of the current direction.
#include <cstdint>

#include "viewers/current_map_blit.h"
#include "viewers/dcc_viewer.h"
#include "viewers/pixel_rounding.h"

namespace kq {

void DccViewer::DrawFrame(DeviceContext&, DibBitmap& target, int, int frame, int x, int y) {
    const Dc6File* dc6 = resource ? resource->GetDirectionDc6(direction) : nullptr;
    // A damaged direction decodes to a file without frames. The top row goes
    // where the frame's box has it (yoffset - height + 1), so that a frame
    // drawn at minus the bounds lies inside them.
    if (!dc6 || frame < 0 || frame >= dc6->GetFrameCount()) return;
    const Dc6FrameHeader h = dc6->GetFrameHeader(frame);
    BlitThroughCurrentMap(*dc6, target, frame, ClampToInt(std::int64_t{x} + h.left),
                          ClampToInt(std::int64_t{y} + h.top - h.height + 1));
}

int DccViewer::GetBoundsLeft() { return resource ? resource->Direction(CurrentFileDirection()).box.left : DccBoxStart; }
int DccViewer::GetBoundsTop() { return resource ? resource->Direction(CurrentFileDirection()).box.top : DccBoxStart; }
int DccViewer::GetBoundsRight() {
    return resource ? resource->Direction(CurrentFileDirection()).box.right : -DccBoxStart;
}
int DccViewer::GetBoundsBottom() {
    return resource ? resource->Direction(CurrentFileDirection()).box.bottom : -DccBoxStart;
}

int DccViewer::GetFrameLeft(int frame) {
    return resource ? resource->Frame(CurrentFileDirection(), frame).box.left : DccBoxStart;
}
int DccViewer::GetFrameTop(int frame) {
    return resource ? resource->Frame(CurrentFileDirection(), frame).box.top : DccBoxStart;
}
int DccViewer::GetFrameRight(int frame) {
    return resource ? resource->Frame(CurrentFileDirection(), frame).box.right : -DccBoxStart;
}
int DccViewer::GetFrameBottom(int frame) {
    return resource ? resource->Frame(CurrentFileDirection(), frame).box.bottom : -DccBoxStart;
}

}  // namespace kq
