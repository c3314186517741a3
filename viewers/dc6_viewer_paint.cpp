// The DC6 viewer's part of the main window's paint: the headers as text and
// the frame in the preview.
#include <cstdint>
#include <string>

#include "platform/window_manager.h"
#include "sprites/color_maps.h"
#include "sprites/dib_bitmap.h"
#include "sprites/drawing_colors.h"
#include "viewers/dc6_viewer.h"
#include "viewers/format_text.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/zoomed_preview.h"

namespace kq {

void Dc6Viewer::Paint(DeviceContext& dc, bool, const Rect&) {
    int frame = ListGetCurSel(MainControl(FrameListId));
    const int fileDirection = FileDirectionOf(ListGetCurSel(MainControl(DirectionListId)));
    // The text follows the list's selection even while the picture animates.
    DrawInformation(dc, fileDirection, frame);
    if (animating) frame = AnimationCounter;
    // Also no selection (-1): the first frame.
    if (frame < 0 || frame >= GetFrameCount()) frame = 0;
    DrawPreview(dc, fileDirection, frame);
}

void Dc6Viewer::DrawInformation(DeviceContext& dc, int fileDirection, int frame) {
    const Dc6Header header = resource ? resource->GetHeader() : Dc6Header{};
    constexpr int HeaderX = 20;
    DrawTabbedBlock(dc, HeaderX,
                    {{10, FormatText("Version:\t%d", header.version)},
                     {26, FormatText("Flags:\t\t%08x", header.flags)},
                     {42, FormatText("Encoding:\t%08x", header.encoding)},
                     {58, FormatText("Pad bytes:\t%08x", header.padBytes)},
                     {74, FormatText("nDirections:\t%08x", static_cast<unsigned>(header.nDirections))},
                     {90, FormatText("nBlocks:\t%08x", static_cast<unsigned>(header.nBlocks))}});

    constexpr int FrameX = 340;
    std::vector<PaneLine> frameLines{{10, FormatText("Direction in file:\t%d", fileDirection)}};
    // Without a selected frame the file has no header to show: the block
    // holds the direction only.
    const int n = AbsoluteFrame(fileDirection, frame);
    if (n < 0) {
        DrawTabbedBlock(dc, FrameX, frameLines);
        return;
    }
    const Dc6FrameHeader h = resource->GetFrameHeader(n);
    frameLines.insert(frameLines.end(),
                      {{42, FormatText("Flipped ?:\t%d", h.flipped)},
                       {58, FormatText("width:\t\t%d", h.width)},
                       {74, FormatText("height:\t%d", h.height)},
                       {90, FormatText("Left:\t\t%d", h.left)},
                       {106, FormatText("Top:\t\t%d", h.top)},
                       {122, FormatText("ignored:\t%d", static_cast<int>(h.unused))},
                       {138, FormatText("ignored:\t%08x", h.nextFrame)},
                       {154, FormatText("len (ignored):\t%d", static_cast<int>(h.length))}});
    DrawTabbedBlock(dc, FrameX, frameLines);
    // A frame the file cannot draw shows as an empty one; say so and why.
    if (const std::string damage = resource->FrameDamage(n); !damage.empty())
        DrawTextLine(dc, FrameX, 170, "Damaged frame, not drawn: " + damage);
}

// The preview: the chosen frame on the background index, stretched over the
// preview area by the zoom.
void Dc6Viewer::DrawPreview(DeviceContext& dc, int fileDirection, int frame) {
    DrawZoomedPreview(*this, dc, [&](DibBitmap& bitmap) {
        const int n = AbsoluteFrame(fileDirection, frame);
        if (n < 0) return;
        std::int64_t x = RoundToInt(PanX);
        std::int64_t y = RoundToInt(PanY);
        const Dc6FrameHeader h = resource->GetFrameHeader(n);
        if (resource->MinLeft() != 0 || resource->MinTop() != 0) {
            // A sprite with offsets: its origin sits at the preview's centre.
            x += bitmap.Width() / 2 + std::int64_t{h.left};
            y += std::int64_t{h.top} - h.height + bitmap.Height() / 2;
        }
        BlitThroughMap(*resource, bitmap, n, ClampToInt(x), ClampToInt(y), Colors());
    });
}

}  // namespace kq
