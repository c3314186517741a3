/*
 * Draws a DCC for the export driver by keeping one of 32 angle slots as current. SetDirection
 * turns a display direction into a slot and has it decoded; the bounds, the frame boxes and
 * DrawFrame then read that slot, so a direction must be selected before they are asked. Saving as
 * DCC or DC6 goes past the drawing and writes straight from the file object.
 */
#include "export/dcc_export_source.h"

#include <algorithm>
#include <cstdint>

#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "sprites/drawing_colors.h"
#include "sprites/dcc_to_dc6.h"

namespace kq {

namespace {

// Stops at the ends of int, so that a sum worked out in 64 bits does not wrap when it is passed on
// as a coordinate.
int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int DccExportSource::SlotOf(int displayDirection) const {
    const int count = GetDirectionCount();
    if (count <= 0) return 0;
    // Spreads the directions evenly over the 32 slots: with 8 directions, direction 3 gives slot
    // 12; with 16, direction 5 gives slot 10. Direction 8 of 8 wraps round to slot 0.
    return (displayDirection * 32 / count) % 32;
}

DccDecodeNotes DccExportSource::SetDirection(int displayDirection, int reload) {
    const int slot = SlotOf(displayDirection);
    DccDecodeNotes notes;
    // Without a file, or for a negative direction, nothing is decoded and the notes stay as
    // constructed; the slot is stored in each case.
    if (dcc_ && displayDirection >= 0) notes = dcc_->DecodeDirection(slot, reload, 0);
    slot_ = slot;
    return notes;
}

bool DccExportSource::SavesNatively(std::string_view extension) {
    return dcc_ && (EqualNoCase(extension, "dcc") || EqualNoCase(extension, "dc6"));
}

Status DccExportSource::SaveNative(const char* path, const char* extension) {
    // SavesNatively also answers false when there is no file, so dcc_ can be dereferenced below
    // this check.
    if (!path || !extension || !SavesNatively(extension))
        return Fault{.kind = FaultKind::Unsupported, .file = path ? path : "", .detail = "not saved as a DCC or DC6 file"};
    // The success notices are the desktop's; a failure is the caller's to say.
    if (EqualNoCase(extension, "dcc")) {
        Status saved = SaveDcc(*dcc_, path);
        if (saved) ShowMessage("File saved", "Export to dcc");
        return saved;
    }
    int nullPixelMasks = 0;
    Status saved = SaveAsDc6(*dcc_, path, &nullPixelMasks);
    // One notice for each mask counted, whether or not the save succeeded.
    for (int i = 0; i < nullPixelMasks; ++i) ShowMessage("Null PixelMaskSize", "Notice");
    if (saved) ShowMessage("Conversion Complete", "Export to dc6");
    return saved;
}

void DccExportSource::DrawFrame(DeviceContext&, DibBitmap& target, int, int frame, int x, int y) {
    const Dc6File* dc6 = dcc_ ? dcc_->GetDirectionDc6(slot_) : nullptr;
    // A damaged direction decodes to a file without frames. The top row goes
    // where the frame's box has it (yoffset - height + 1), so that a frame
    // drawn at minus the bounds lies inside them.
    if (!dc6 || frame < 0 || frame >= dc6->GetFrameCount()) return;
    const Dc6FrameHeader h = dc6->GetFrameHeader(frame);
    // The box's top field holds the frame's bottom row here: with y 0, top 5 and height 10 the
    // first row drawn is -4 and the last is 5.
    BlitThroughMap(*dc6, target, frame, ClampToInt(std::int64_t{x} + h.left),
                   ClampToInt(std::int64_t{y} + h.top - h.height + 1), colors_);
}

int DccExportSource::GetBoundsLeft() { return dcc_ ? dcc_->Direction(CurrentFileDirection()).box.left : DccBoxStart; }
int DccExportSource::GetBoundsTop() { return dcc_ ? dcc_->Direction(CurrentFileDirection()).box.top : DccBoxStart; }
int DccExportSource::GetBoundsRight() {
    return dcc_ ? dcc_->Direction(CurrentFileDirection()).box.right : -DccBoxStart;
}
int DccExportSource::GetBoundsBottom() {
    return dcc_ ? dcc_->Direction(CurrentFileDirection()).box.bottom : -DccBoxStart;
}

// Frame boxes share the coordinates of the direction's box, since ExportFrames subtracts one from
// the other to place a frame.
int DccExportSource::GetFrameLeft(int frame) {
    return dcc_ ? dcc_->Frame(CurrentFileDirection(), frame).box.left : DccBoxStart;
}
int DccExportSource::GetFrameTop(int frame) {
    return dcc_ ? dcc_->Frame(CurrentFileDirection(), frame).box.top : DccBoxStart;
}
int DccExportSource::GetFrameRight(int frame) {
    return dcc_ ? dcc_->Frame(CurrentFileDirection(), frame).box.right : -DccBoxStart;
}
int DccExportSource::GetFrameBottom(int frame) {
    return dcc_ ? dcc_->Frame(CurrentFileDirection(), frame).box.bottom : -DccBoxStart;
}

}  // namespace kq
