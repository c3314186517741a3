/*
 * Passes text drawing straight on to the given device context; no drawing state is kept here.
 */
#include "ui/paint_text.h"

namespace kq {

void SetTextBackground(DeviceContext& dc, ColorRef color) { dc.SetBkColor(color); }

void DrawTextAt(DeviceContext& dc, int x, int y, std::string_view text) { dc.TextOut(x, y, text); }

void DrawRotatedTextAt(DeviceContext& dc, int x, int y, std::string_view text, int escapement) {
    dc.DrawRotatedText(x, y, text, escapement);
}

}  // namespace kq
