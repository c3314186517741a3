#pragma once
// PCX and BMP pictures as the export driver draws them: one direction of one
// frame, bounded by that frame's box, saved unchanged in their own format,
// drawn with their own palette when they have one. The picture viewers'
// "Save As" and quillet export both draw through them.
#include <span>

#include "export/exporter.h"
#include "sprites/bmp_image.h"
#include "sprites/pcx_image.h"

namespace kq {

class PictureExportSource : public ExportSource {
public:
    int GetFrameCount() override { return 1; }
    // The source's own extension (any case): the loaded bytes written
    // unchanged; a file that cannot be created is a fault, and the export
    // driver stops there.
    bool SavesNatively(std::string_view extension) override;
    Status SaveNative(const char* path, const char* extension) override;
    void SetPageMode(int) override {}
    // The one frame's box.
    void ComputeBounds(int direction) override;
    int GetBoundsLeft() override { return left_; }
    int GetBoundsTop() override { return top_; }
    int GetBoundsRight() override { return right_; }
    int GetBoundsBottom() override { return bottom_; }

protected:
    PictureExportSource(const char* ownExtension, std::span<const std::uint8_t> bytes)
        : ownExtension_(ownExtension), bytes_(bytes) {}

private:
    const char* ownExtension_;
    std::span<const std::uint8_t> bytes_;
    int left_ = 32000, top_ = 32000, right_ = -32000, bottom_ = -32000;
};

// Neither the picture nor the palette is owned; `fallback` is the palette
// of a picture without its own.
class PcxExportSource final : public PictureExportSource {
public:
    PcxExportSource(const PcxImage* pcx, const Palette* fallback);
    // The picture at (x, y) plus its xmin, ymin, without a colour map.
    void DrawFrame(DeviceContext& dc, DibBitmap& target, int direction, int frame, int x, int y) override;
    // xmin, ymin, xmax, ymax; a picture that cannot be drawn has an empty box
    // at its corner.
    int GetFrameLeft(int frame) override;
    int GetFrameTop(int frame) override;
    int GetFrameRight(int frame) override;
    int GetFrameBottom(int frame) override;
    const Palette* GetPalette() override;

private:
    const PcxImage* pcx_;
    const Palette* fallback_;
};

class BmpExportSource final : public PictureExportSource {
public:
    BmpExportSource(const BmpImage* bmp, const Palette* fallback);
    void DrawFrame(DeviceContext& dc, DibBitmap& target, int direction, int frame, int x, int y) override;
    // From (0, 0), the decoded picture's size: a file that cannot be shown
    // has an empty box.
    int GetFrameLeft(int) override { return 0; }
    int GetFrameTop(int) override { return 0; }
    int GetFrameRight(int frame) override;
    int GetFrameBottom(int frame) override;
    const Palette* GetPalette() override;

private:
    const BmpImage* bmp_;
    const Palette* fallback_;
};

}  // namespace kq
