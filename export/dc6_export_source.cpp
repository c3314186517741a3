/*
 * Translates the exporter's display directions and frames into absolute frames of the DC6, and
 * places them by one box calculation that bounds, frame edges and drawing share, so they agree.
 * ComputeBounds must run before the bounds getters, which only return what it stored; the frame
 * edges instead follow the direction given to SetDirection. Page mode bypasses directions and
 * offsets, so bounds computed in one mode do not hold for the other.
 */
#include "export/dc6_export_source.h"

#include <algorithm>
#include <cstdint>

#include "platform/ascii_case.h"
#include "sprites/drawing_colors.h"
#include "sprites/frame_drawing.h"

namespace kq {

namespace {

// Box sums are made in 64 bits and limited here, because extreme header values would overflow an
// int: top INT32_MIN less height 1 stays INT32_MIN.
int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

Dc6ExportSource::Dc6ExportSource(const Dc6File* dc6, const DrawingColors& colors) : dc6_(dc6), colors_(colors) {
    if (!dc6_) return;
    order_ = DirectionOrderFor(dc6_->GetDirectionCount());
    for (int n = 0; n < dc6_->GetFrameCount(); ++n) {
        const Dc6FrameHeader h = dc6_->GetFrameHeader(n);
        // One offset frame in any direction makes the whole file anchored, so its frames share one
        // placement rule.
        if (h.left != 0 || h.top != 0) offsetsAllZero_ = false;
    }
}

int Dc6ExportSource::FileDirectionOf(int displayDirection) const {
    return FileDirection(order_, dc6_ ? dc6_->GetDirectionCount() : 0, displayDirection);
}

int Dc6ExportSource::AbsoluteFrame(int fileDirection, int frame) const {
    if (!dc6_) return -1;
    const int blocks = dc6_->GetFramesPerDirection();
    if (fileDirection < 0 || fileDirection >= dc6_->GetDirectionCount() || frame < 0 || frame >= blocks) return -1;
    // Directions lie one after another: with 8 frames each, frame 3 of direction 2 is 2 * 8 + 3 =
    // 19.
    return fileDirection * blocks + frame;
}

int Dc6ExportSource::GetFrameCount() {
    if (!dc6_) return 0;
    return pageMode_ ? dc6_->GetPageCount() : dc6_->GetFramesPerDirection();
}

bool Dc6ExportSource::SavesNatively(std::string_view extension) {
    return dc6_ && EqualNoCase(extension, "dc6");
}

Status Dc6ExportSource::SaveNative(const char* path, const char* extension) {
    // The null tests come first because SavesNatively takes a string_view, which must not be built
    // from null. It also refuses when there is no DC6, so dc6_ is set below.
    if (!path || !extension || !SavesNatively(extension))
        return Fault{.kind = FaultKind::Unsupported, .file = path ? path : "", .detail = "not saved as a DC6 file"};
    return dc6_->Save(path);
}

void Dc6ExportSource::ComputeBounds(int displayDirection) {
    // Starts inside out, so that the frames' edges widen it; without a file it stays that way,
    // right less than left.
    left_ = top_ = 32000;
    right_ = bottom_ = -32000;
    if (!dc6_) return;
    if (pageMode_) {
        const Dc6Page& first = dc6_->GetPage(0);
        left_ = top_ = 0;
        right_ = first.width - 1;
        bottom_ = first.height - 1;
        return;
    }
    const int fileDirection = FileDirectionOf(displayDirection);
    for (int i = 0; i < GetFrameCount(); ++i) {
        const int n = AbsoluteFrame(fileDirection, i);
        if (n < 0) continue;
        const FrameBoxOf box = Box(n);
        left_ = std::min(left_, box.left);
        top_ = std::min(top_, box.top);
        right_ = std::max(right_, box.right);
        bottom_ = std::max(bottom_, box.bottom);
    }
}

// Where the preview draws the frame relative to the sprite's origin: a
// sprite with offsets stands on the row above Top; a picture whose frames
// all have Left and Top 0 (an interface picture) is drawn from the origin
// down.
Dc6ExportSource::FrameBoxOf Dc6ExportSource::Box(int n) const {
    const Dc6FrameHeader h = dc6_ ? dc6_->GetFrameHeader(n) : Dc6FrameHeader{};
    const bool anchored = !offsetsAllZero_;
    const int left = anchored ? h.left : 0;
    const int top = anchored ? ClampToInt(std::int64_t{h.top} - h.height) : 0;
    // Edges are inclusive, hence the - 1: Left -10, Top 5, width 20, height 40 gives columns -10
    // to 9 and rows -35 to 4.
    return {left, top, ClampToInt(std::int64_t{left} + h.width - 1), ClampToInt(std::int64_t{top} + h.height - 1)};
}

void Dc6ExportSource::DrawFrame(DeviceContext&, DibBitmap& target, int displayDirection, int frame, int x, int y) {
    if (!dc6_) return;
    if (pageMode_) {
        BlitDc6Page(*dc6_, target, frame, colors_.entries);
        return;
    }
    const int n = AbsoluteFrame(FileDirectionOf(displayDirection), frame);
    if (n < 0) return;
    // As the preview and the game place it, so frames of different heights
    // stand on one line.
    const FrameBoxOf box = Box(n);
    BlitThroughMap(*dc6_, target, n, ClampToInt(std::int64_t{x} + box.left), ClampToInt(std::int64_t{y} + box.top),
                   colors_);
}

int Dc6ExportSource::GetFrameLeft(int frame) {
    if (pageMode_ || !dc6_) return 0;
    return Box(FrameOfCurrent(frame)).left;
}

int Dc6ExportSource::GetFrameTop(int frame) {
    if (pageMode_ || !dc6_) return 0;
    return Box(FrameOfCurrent(frame)).top;
}

int Dc6ExportSource::GetFrameRight(int frame) {
    // With left at 0, a right edge of -1 makes a box of no width.
    if (!dc6_) return -1;
    if (pageMode_) return dc6_->GetPage(0).width - 1;
    return Box(FrameOfCurrent(frame)).right;
}

int Dc6ExportSource::GetFrameBottom(int frame) {
    if (!dc6_) return -1;
    if (pageMode_) return dc6_->GetPage(0).height - 1;
    return Box(FrameOfCurrent(frame)).bottom;
}

}  // namespace kq
