#pragma once
// The text drawing the windows do while they paint.
#include <string_view>

#include "platform/device_context.h"

namespace kq {

// The colour behind text drawn in opaque mode.
void SetTextBackground(DeviceContext& dc, ColorRef color);
// At (x, y), the top-left corner of the text's cell, in the current font.
void DrawTextAt(DeviceContext& dc, int x, int y, std::string_view text);
// In the current font made "Arial" and turned by `escapement` (tenths of a
// degree, counter-clockwise); the font is put back afterwards and the
// background mode becomes opaque.
void DrawRotatedTextAt(DeviceContext& dc, int x, int y, std::string_view text, int escapement);

}  // namespace kq
