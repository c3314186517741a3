/*
 * Draws one frame through the optional sprite map, or with its indexes unmapped, passing on the
 * palette entries either way.
 */
#include "sprites/drawing_colors.h"

#include "sprites/frame_drawing.h"

namespace kq {

void BlitThroughMap(const Dc6File& file, DibBitmap& target, int frame, int x, int y, const DrawingColors& colors) {
    if (colors.spriteMap)
        BlitDc6FrameMapped(file, target, frame, x, y, *colors.spriteMap, colors.entries);
    else
        BlitDc6Frame(file, target, frame, x, y, colors.entries);
}

}  // namespace kq
