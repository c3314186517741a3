#pragma once
// A DCC as the export driver draws it: the frames its decoder cut from the
// current direction, boxed and placed as the decoder's records say. The DCC
// viewer's "Save As" and quillet export both draw through it.
#include "export/exporter.h"
#include "sprites/dcc_file.h"
#include "sprites/drawing_colors.h"

namespace kq {

class DccExportSource final : public ExportSource {
public:
    // Without a file nothing is drawn. The file is not owned and is decoded
    // one direction at a time as asked; the colours point into the palette
    // chooser's state, which outlives the drawing.
    DccExportSource(DccFile* dcc, const DrawingColors& colors) : dcc_(dcc), colors_(colors) {}
    // What the frames are drawn with from now on.
    void SetColors(const DrawingColors& colors) { colors_ = colors; }

    int GetDirectionCount() const { return dcc_ ? dcc_->GetDirectionCount() : 0; }
    // The angle slot of display direction d.
    int SlotOf(int displayDirection) const;
    // Display direction d becomes the current angle slot; its file direction
    // is decoded once (again only with reload 1). What the decoding found,
    // for the caller to show.
    DccDecodeNotes SetDirection(int displayDirection, int reload);
    int Slot() const { return slot_; }
    // The file direction of the current slot, -1 when the file has none.
    int CurrentFileDirection() const { return dcc_ ? dcc_->FileDirectionOf(slot_) : -1; }

    int GetFrameCount() override { return dcc_ ? dcc_->GetFramesPerDirection() : 0; }
    // "dcc" in any case: the bytes unchanged; "dc6": every direction
    // converted. The success message only when the file was written.
    bool SavesNatively(std::string_view extension) override;
    Status SaveNative(const char* path, const char* extension) override;
    void SetPageMode(int) override {}
    // The bounds are the current direction's box: nothing to compute.
    void ComputeBounds(int) override {}
    // Frame `frame` of the current direction (not the direction argument),
    // placed as its box says: top row at yoffset - height + 1 from (x, y).
    void DrawFrame(DeviceContext& dc, DibBitmap& target, int direction, int frame, int x, int y) override;
    int GetBoundsLeft() override;
    int GetBoundsTop() override;
    int GetBoundsRight() override;
    int GetBoundsBottom() override;
    int GetFrameLeft(int frame) override;
    int GetFrameTop(int frame) override;
    int GetFrameRight(int frame) override;
    int GetFrameBottom(int frame) override;
    const Palette* GetPalette() override { return colors_.palette; }

private:
    DccFile* dcc_;
    DrawingColors colors_;
    int slot_ = 0;
};

}  // namespace kq
