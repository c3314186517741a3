// The DCC viewer's part of the main window's paint: the file, direction and
// frame headers with the decoder's findings, and the frame in the preview
// with the sprite's origin at the centre.
#include <cstdint>

#include "platform/window_manager.h"
#include "sprites/dib_bitmap.h"
#include "sprites/drawing_colors.h"
#include "viewers/dcc_viewer.h"
#include "viewers/format_text.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/zoomed_preview.h"

namespace kq {

namespace {

// Width code and the width in bits it stands for.
unsigned long Code(std::uint32_t code) { return code; }
// The mask keeps the index between 0 and 15 whatever the code holds, so a code of 17 reads entry
// 1.
int Width(std::uint32_t code) { return BitWidthTable[code & 15]; }

}  // namespace

// Draws from the general to the particular: file header, direction header, frame header, then the
// picture. The text and the picture can show different frames, because `frame` is replaced between
// them while an animation runs. The null test here lets the drawing methods below use `resource`
// without one of their own.
void DccViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    if (!resource) return;
    DrawFileHeader(dc);
    // Comes from the slot SetDirection stored, not from the direction list's selection.
    const int fd = CurrentFileDirection();
    int frame = ListGetCurSel(MainControl(FrameListId));
    // A damaged file has no directions: only its header is shown.
    if (fd >= 0) {
        DrawDirectionHeader(dc, fd);
        // The text follows the list's selection even while the picture animates.
        if (frame >= 0 && frame < GetFrameCount()) DrawFrameHeader(dc, fd, frame);
    }
    if (animating) frame = AnimationCounter;
    // Covers no selection (-1) and a number past the end, such as 12 in a direction of 8 frames.
    // With no frames at all, 0 is still passed on and DrawPreview turns it away.
    if (frame < 0 || frame >= GetFrameCount()) frame = 0;
    DrawPreview(dc, frame);
}

// The two counts are asked from the resource instead of the header record. The casts to long match
// the %li formats.
void DccViewer::DrawFileHeader(DeviceContext& dc) {
    const DccFileHeader& h = resource->Header();
    constexpr int X = 20;
    DrawTabbedBlock(dc, X,
                    {{20, FormatText("file_signature\t= %i", h.file_signature)},
                     {36, FormatText("version\t= %i", h.version)},
                     {52, FormatText("directions\t= %i", resource->GetDirectionCount())},
                     {68, FormatText("frames_per_dir\t= %li", static_cast<long>(resource->GetFramesPerDirection()))},
                     {84, FormatText("tag\t\t= %li", static_cast<long>(h.tag))},
                     {100, FormatText("coded_size\t= %li", static_cast<long>(h.coded_size))}});
}

void DccViewer::DrawDirectionHeader(DeviceContext& dc, int fd) {
    const DccDirectionRecord& dir = resource->Direction(fd);
    if (dir.copyFrame >= 0) DrawTextLine(dc, 20, 100, FormatText("Copy Detected in frame %d", dir.copyFrame));
    // Only a built direction has a DC6 size to compare (a damaged one has none).
    if (dir.dc6Size != 0) {
        // One per frame and the coded size are taken off the DC6 size, and 24 must remain. With 8
        // frames and outsize_coded 1000, a dc6Size of 1032 leaves 24 and prints nothing, while
        // 1040 leaves 32 and prints 8. Widening first lets a size that is too small show as a
        // negative number: 1030 prints -2.
        const std::int64_t excess = std::int64_t{dir.dc6Size} - GetFrameCount() - dir.outsize_coded;
        if (excess != 24)
            DrawTextLine(dc, 20, 116, FormatText("Outsize Mismatch %lld", static_cast<long long>(excess - 24)));
    }

    constexpr int X = 330;
    // The box includes both its edges, hence the + 1 in the width and height below: left -10 and
    // right 9 make a width of 20.
    const DccBox& box = dir.box;
    // Each width line gives the code as stored and, in brackets, the number of bits Width looks up
    // for it.
    DrawTabbedBlock(
        dc, X,
        {{4, FormatText("   Direction number in file\t= %d", fd)},
         {20, FormatText("   outsize_coded\t\t= %li", static_cast<long>(dir.outsize_coded))},
         {36, FormatText("   compression_flag\t= %li", static_cast<long>(dir.compression_flag))},
         {52, FormatText("   variable0_bits\t\t= %2lu  (%2i bits)", Code(dir.variable0_bits), Width(dir.variable0_bits))},
         {68, FormatText("   width_bits\t\t= %2lu  (%2i bits)", Code(dir.width_bits), Width(dir.width_bits))},
         {84, FormatText("   height_bits\t\t= %2lu  (%2i bits)", Code(dir.height_bits), Width(dir.height_bits))},
         {100, FormatText("   xoffset_bits\t\t= %2lu  (%2i bits)", Code(dir.xoffset_bits), Width(dir.xoffset_bits))},
         {116, FormatText("   yoffset_bits\t\t= %2lu  (%2i bits)", Code(dir.yoffset_bits), Width(dir.yoffset_bits))},
         {132, FormatText("   optional_data_bits\t= %2lu  (%2i bits)", Code(dir.optional_data_bits),
                          Width(dir.optional_data_bits))},
         {148, FormatText("   coded_bytes_bits\t= %2lu  (%2i bits)", Code(dir.coded_bytes_bits), Width(dir.coded_bytes_bits))},
         {164, FormatText("   box \t\t= (%li, %li) -> (%li, %li)", static_cast<long>(box.left), static_cast<long>(box.top),
                          static_cast<long>(box.right), static_cast<long>(box.bottom))},
         {180, FormatText("   box width, height\t= %li, %li", static_cast<long>(box.right) - box.left + 1,
                          static_cast<long>(box.bottom) - box.top + 1)},
         {196, FormatText("   left, bottom\t\t= %li, %li", static_cast<long>(box.left), static_cast<long>(box.bottom))}});
    // A position in bits, in hexadecimal with at least six digits: bit 300 shows as 00012c.
    DrawTextLine(dc, X, 212, FormatText("data = %06llx", static_cast<unsigned long long>(dir.dataBitPosition)));
}

// Expects a direction and frame that exist; Paint checks both before the call. A field whose width
// code in the direction header is 0 gets no line, and since every line has a fixed place, the
// others do not move up.
void DccViewer::DrawFrameHeader(DeviceContext& dc, int fd, int frame) {
    const DccDirectionRecord& dir = resource->Direction(fd);
    const DccFrameRecord& f = resource->Frame(fd, frame);
    if (dir.variable0_bits) DrawTextLine(dc, 330, 234, FormatText("variable0 = %lu", Code(f.variable0)));
    if (dir.width_bits) DrawTextLine(dc, 330, 250, FormatText("width = %lu", Code(f.width)));
    if (dir.height_bits) DrawTextLine(dc, 450, 250, FormatText("height = %lu", Code(f.height)));
    if (dir.xoffset_bits) DrawTextLine(dc, 330, 266, FormatText("xoffset = %li", static_cast<long>(f.xoffset)));
    if (dir.yoffset_bits) DrawTextLine(dc, 450, 266, FormatText("yoffset = %li", static_cast<long>(f.yoffset)));
    if (dir.optional_data_bits) DrawTextLine(dc, 330, 282, FormatText("optional_data = %lu", Code(f.optional_data)));
    // One width code governs both values, so they appear or vanish together on the same row.
    if (dir.coded_bytes_bits) {
        DrawTextLine(dc, 330, 298, FormatText("coded_bytes = %lu", Code(f.coded_bytes)));
        DrawTextLine(dc, 480, 298, FormatText(" new = %lu", Code(f.newLength)));
    }
    // This line and the box depend on no width code and are shown for every frame.
    DrawTextLine(dc, 330, 314, FormatText("frame_top_down = %li", static_cast<long>(f.frame_top_down)));
    DrawTextLine(dc, 330, 330,
                 FormatText("box = (%li, %li) - (%li, %li)", static_cast<long>(f.box.left), static_cast<long>(f.box.top),
                            static_cast<long>(f.box.right), static_cast<long>(f.box.bottom)));
    if (f.copyDetected) DrawTextLine(dc, 330, 346, "Copy Detected");
}

// The frame on the background index, the sprite's origin at the centre,
// stretched over the preview area by the zoom.
void DccViewer::DrawPreview(DeviceContext& dc, int frame) {
    DrawZoomedPreview(*this, dc, [&](DibBitmap& bitmap) {
        // The sums are made in 64 bits, so that a far pan plus a large frame offset cannot
        // overflow an int; ClampToInt brings the result back into range just before the blit. A
        // bitmap 400 wide with a pan of 10 puts the origin at x = 210.
        const std::int64_t x = bitmap.Width() / 2 + std::int64_t{RoundToInt(PanX)};
        const std::int64_t y = bitmap.Height() / 2 + std::int64_t{RoundToInt(PanY)};
        // Asked with the slot in `direction`, not with the file direction the headers use.
        const Dc6File* dc6 = resource->GetDirectionDc6(direction);
        // Without a decoded direction, or with fewer frames than asked for, nothing is blitted
        // into the bitmap.
        if (!dc6 || frame >= dc6->GetFrameCount()) return;
        const Dc6FrameHeader h = dc6->GetFrameHeader(frame);
        // `top` marks the lower end of the frame, so its height is taken off to find the first
        // row: with the origin at y = 150, top 5 and height 40, drawing starts at 115. A left of
        // -20 from an origin at 210 starts at 190.
        BlitThroughMap(*dc6, bitmap, frame, ClampToInt(x + h.left), ClampToInt(y + h.top - h.height), Colors());
    });
}

}  // namespace kq
