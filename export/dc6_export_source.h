#pragma once
// A DC6 as the export driver draws it. Frame mode places each frame where
// the preview draws it around the sprite's origin; page mode hands out whole
// pages of the first page's size. The DC6 viewer's "Save As" and quillet
// export both draw through it.
#include "export/exporter.h"
#include "sprites/dc6_file.h"
#include "sprites/direction_order.h"
#include "sprites/drawing_colors.h"

namespace kq {

class Dc6ExportSource final : public ExportSource {
public:
    // Without a file nothing is drawn. The file is not owned; the colours
    // point into the palette chooser's state, which outlives the drawing.
    Dc6ExportSource(const Dc6File* dc6, const DrawingColors& colors);
    // What the frames are drawn with from now on (a viewer hands over its
    // colours as they are when it draws).
    void SetColors(const DrawingColors& colors) { colors_ = colors; }

    int GetDirectionCount() const { return dc6_ ? dc6_->GetDirectionCount() : 0; }
    // The file direction shown as display direction d.
    int FileDirectionOf(int displayDirection) const;
    // The display direction whose frames the frame boxes are of.
    void SetDirection(int displayDirection) { direction_ = displayDirection; }
    int PageMode() const { return pageMode_; }

    // Pages in page mode, else frames per direction.
    int GetFrameCount() override;
    // "dc6" in any case: the file's bytes, unchanged.
    bool SavesNatively(std::string_view extension) override;
    Status SaveNative(const char* path, const char* extension) override;
    void SetPageMode(int flag) override { pageMode_ = flag; }
    void ComputeBounds(int displayDirection) override;
    // With the frame's own Left and Top plus (x, y); in page mode the frame
    // is the page number and (x, y) is not used.
    void DrawFrame(DeviceContext& dc, DibBitmap& target, int displayDirection, int frame, int x, int y) override;
    int GetBoundsLeft() override { return left_; }
    int GetBoundsTop() override { return top_; }
    int GetBoundsRight() override { return right_; }
    int GetBoundsBottom() override { return bottom_; }
    // Frames of the current direction, boxed where the preview draws them
    // around the origin: (Left, Top - height) to (Left + width - 1, Top - 1);
    // from (0, 0) when every frame's Left and Top are 0. Page mode: every
    // frame has the first page's box.
    int GetFrameLeft(int frame) override;
    int GetFrameTop(int frame) override;
    int GetFrameRight(int frame) override;
    int GetFrameBottom(int frame) override;
    const Palette* GetPalette() override { return colors_.palette; }

private:
    struct FrameBoxOf {
        int left, top, right, bottom;
    };
    // The inclusive box of absolute frame n.
    FrameBoxOf Box(int n) const;
    // Frame `frame` of file direction fd as an absolute number, or -1 when
    // the file has no such frame.
    int AbsoluteFrame(int fileDirection, int frame) const;
    // The absolute frame of the current direction the frame boxes read.
    int FrameOfCurrent(int frame) const { return AbsoluteFrame(FileDirectionOf(direction_), frame); }

    const Dc6File* dc6_;
    DrawingColors colors_;
    const DirectionOrderTable* order_ = nullptr;
    // Every frame at Left 0 and Top 0: a picture, not a sprite around an origin.
    bool offsetsAllZero_ = true;
    int direction_ = 0;
    int pageMode_ = 0;
    int left_ = 32000, top_ = 32000, right_ = -32000, bottom_ = -32000;
};

}  // namespace kq
