#pragma once
// Drawing a sprite frame the way every view shows it: through the colour map
// the palette chooser picked, plain without one.
#include <optional>

#include "sprites/color_maps.h"
#include "sprites/frame_drawing.h"

namespace kq {

inline void BlitThroughCurrentMap(const Dc6File& file, DibBitmap& target, int frame, int x, int y) {
    if (const std::optional<ColorMap> map = CurrentColorMap())
        BlitDc6FrameMapped(file, target, frame, x, y, *map);
    else
        BlitDc6Frame(file, target, frame, x, y);
}

}  // namespace kq
