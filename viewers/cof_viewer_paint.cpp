// The COF viewer's part of the main window's paint: the header, the warnings,
// the state of the selected component, the layer flags and the composed
// frame with the creature's origin at the preview's centre.
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/window_manager.h"
#include "sprites/dib_bitmap.h"
#include "viewers/cof_viewer.h"
#include "viewers/format_text.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/zoomed_preview.h"

namespace kq {

namespace {

// The text with its right end at x.
void DrawRightAligned(DeviceContext& dc, int x, int y, const std::string& text) {
    // Measured in the context's current font: a text 35 wide with x = 100 starts at 65.
    Viewer::DrawTextLine(dc, x - dc.GetTextExtent(text).width, y, text);
}

}  // namespace

void CofViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    if (!resource) return;
    DrawHeader(dc);
    // The header is drawn even for a COF that cannot be composed; the selectors were never created
    // for one, so the rest is skipped.
    if (!resource->Composable()) {
        DrawTextLine(dc, 330, 190, "Can't decode this file");
        return;
    }
    PlaceSelectors();
    DrawComponentState(dc);
    int frame = ListGetCurSel(MainControl(FrameListId));
    // While animating, the clock picks the frame and the list's selection is ignored.
    if (animating) frame = CofAnimationFrame(MillisecondTicks(), resource->GetSpeed(), GetFrameCount());
    // Catches an empty selection (-1), an index past the last frame and a COF without frames; all
    // of them draw frame 0.
    if (frame < 0 || frame >= GetFrameCount()) frame = 0;
    DrawPreview(dc, frame);
}

void CofViewer::DrawHeader(DeviceContext& dc) {
    DrawTextLine(dc, 360, 20, "Layer");
    DrawTextLine(dc, 480, 20, "Class");
    DrawTextLine(dc, 20, 4, "========= COF Header =======");
    DrawTextLine(dc, 20, 20, "Layers:");
    DrawTextLine(dc, 126, 20, "Frames:");
    DrawTextLine(dc, 20, 36, "Dirs:");
    DrawTextLine(dc, 126, 36, "Vers:");
    DrawTextLine(dc, 20, 104, "Speed:");
    DrawTextLine(dc, 126, 104, "Unk:");

    const CofHeader& h = resource->Header();
    auto value = [&](int x, int y, long v) { DrawRightAligned(dc, x, y, FormatText("%5ld", v)); };
    value(100, 20, h.layers);
    value(220, 20, h.frames);
    value(100, 36, h.directions);
    value(220, 36, h.version);
    // The four bytes end at x = 40, 100, 160 and 220, so the second and fourth line up with the
    // two value columns.
    for (int i = 0; i < 4; ++i) value(40 + 60 * i, 54, h.bytes[i]);
    value(100, 72, h.values[0]);
    value(220, 72, h.values[1]);
    value(100, 88, h.values[2]);
    value(220, 88, h.values[3]);
    value(100, 104, h.speed);
    value(220, 104, h.unknown);

    if (resource->MissingComponents()) DrawTextLine(dc, 60, 116, "*** Missing Components");
    if (UnusedComponents()) DrawTextLine(dc, 60, 132, "*** Unused Components");
}

void CofViewer::DrawComponentState(DeviceContext& dc) {
    const int k = SelectedComponent();
    const bool used = resource->ComponentUsed(k);
    DrawTextLine(dc, 330, 190, FormatText("Active ? : %s", used ? "Yes" : "No"));
    const std::string code(ComponentCode(k));
    // Builds the path a component file would have. With token TT, code CC, variant VVV, mode MM
    // and class WWW it gives \TT\CC\TTCCVVVMMWWW.DCC.
    auto expected = [&](const std::string& variant) {
        return "\\" + resource->Token() + "\\" + code + "\\" + resource->Token() + code + variant + resource->Mode() +
               resource->ComponentClass(k) + ".DCC";
    };
    // Three cases: a used component with its file loaded shows the path, a used one without a file
    // shows the expected path with XXX for the variant, and an unused one shows the file of the
    // chosen variant or "None".
    if (const DccFile* component = resource->Component(k); used && component) {
        const std::string& path = component->Path();
        // Only the last 20 characters are drawn, so a path of 32 loses its first 12 and keeps the
        // file name's end.
        DrawTextLine(dc, 330, 205, path.size() > 20 ? path.substr(path.size() - 20) : path);
    } else if (used) {
        DrawTextLine(dc, 330, 205, "Missing File:");
        DrawTextLine(dc, 420, 205, expected("XXX"));
    } else {
        DrawTextLine(dc, 330, 205, "Unused File:");
        DrawTextLine(dc, 420, 205, ComponentVariantChoice[k] == 0 ? std::string("None") : expected(ComponentVariants[k]));
    }

    DrawTextLine(dc, 330, 241, "Layer Flags:");
    for (const CofLayer& layer : resource->Layers()) {
        // A layer may name a component number outside the known range; it has no cell in the grid.
        if (layer.component >= CofComponentCount) continue;
        // Four cells to a row, 70 apart, with rows 16 apart: component 6 lands at x = 2 * 70 + 330
        // = 470 and y = 1 * 16 + 257 = 273.
        DrawTextLine(dc, (layer.component % 4) * 70 + 330, (layer.component / 4) * 16 + 257,
                     FormatText("%08lx", static_cast<unsigned long>(layer.Flags())));
    }
}

void CofViewer::DrawPreview(DeviceContext& dc, int frame) {
    DrawZoomedPreview(*this, dc, [&](DibBitmap& bitmap) {
        // Half the bitmap plus the pan, so a width of 300 and a pan of -20 put the origin at 130.
        // The sum is made in 64 bits and clamped afterwards, because an extreme pan could overflow
        // an int.
        const std::int64_t x = bitmap.Width() / 2 + std::int64_t{RoundToInt(PanX)};
        const std::int64_t y = bitmap.Height() / 2 + std::int64_t{RoundToInt(PanY)};
        resource->DrawCofFrame(bitmap, direction, frame, ClampToInt(x), ClampToInt(y), Colors());
    });
}

}  // namespace kq
