#pragma once
// Drawn pictures as frames for the DCC encoder of the tests.
#include "tests/support/dcc_builder.h"
#include "tools/demo/sprite_canvas.h"

namespace kq::demo {

// What a frame's yoffset gives: its bottom row (as DCC boxes count), or the
// row below it (as a DC6 frame's top counts, so that DCC and DC6 parts of
// one composite line up when both are drawn by their DC6 headers).
enum class DccBottom { BottomRow, RowBelow };

// The image cut to its ink as a DCC frame: xoffset the left column, from the
// anchor; indexes must lie in the encoder's alphabet (1..61).
test::DccPicture ToDccPicture(const Image& image, int anchorX, int anchorY, DccBottom bottom = DccBottom::BottomRow);

}  // namespace kq::demo
