/*
 * Adapts a loaded PCX or BMP picture to the export driver's ExportSource interface. The base class
 * keeps a view of the file's bytes for saving unchanged and works out the bounds from the frame
 * box that the derived class reports. The getters return the bounds last computed, so
 * ComputeBounds has to run before they are read. The bytes aren't copied, so the picture must
 * outlive its source.
 */
#include "export/picture_export_sources.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/saved_file.h"

namespace kq {

bool PictureExportSource::SavesNatively(std::string_view extension) {
    return EqualNoCase(extension, ownExtension_);
}

Status PictureExportSource::SaveNative(const char* path, const char* extension) {
    // The null tests come first because the extension is compared next; a null path is reported as
    // an empty file name.
    if (!path || !extension || !SavesNatively(extension))
        return Fault{.kind = FaultKind::Unsupported, .file = path ? path : "", .detail = "not saved in its own format"};
    return WriteFileReplacing(path, bytes_);
}

void PictureExportSource::ComputeBounds(int) {
    // Starts inside out, so that the first frame's box replaces all four sides.
    left_ = top_ = 32000;
    right_ = bottom_ = -32000;
    for (int i = 0; i < GetFrameCount(); ++i) {
        left_ = std::min(left_, GetFrameLeft(i));
        top_ = std::min(top_, GetFrameTop(i));
        right_ = std::max(right_, GetFrameRight(i));
        bottom_ = std::max(bottom_, GetFrameBottom(i));
    }
}

PcxExportSource::PcxExportSource(const PcxImage* pcx, const Palette* fallback)
    : PictureExportSource("pcx", pcx ? pcx->Data() : std::span<const std::uint8_t>()), pcx_(pcx), fallback_(fallback) {}

void PcxExportSource::DrawFrame(DeviceContext&, DibBitmap& target, int, int, int x, int y) {
    if (pcx_) DrawPcx(*pcx_, target, x, y);
}

int PcxExportSource::GetFrameLeft(int) { return pcx_ ? pcx_->Header().xmin : 0; }
int PcxExportSource::GetFrameTop(int) { return pcx_ ? pcx_->Header().ymin : 0; }
int PcxExportSource::GetFrameRight(int) {
    if (!pcx_) return -1;
    // Right and bottom are inclusive, so one less than the corner is an empty box: xmin 10 gives
    // right 9, a width of 0.
    return pcx_->Drawable() ? pcx_->Header().xmax : pcx_->Header().xmin - 1;
}
int PcxExportSource::GetFrameBottom(int) {
    if (!pcx_) return -1;
    return pcx_->Drawable() ? pcx_->Header().ymax : pcx_->Header().ymin - 1;
}

const Palette* PcxExportSource::GetPalette() {
    return pcx_ && pcx_->GetImagePalette() ? pcx_->GetImagePalette() : fallback_;
}

BmpExportSource::BmpExportSource(const BmpImage* bmp, const Palette* fallback)
    : PictureExportSource("bmp", bmp ? bmp->Data() : std::span<const std::uint8_t>()), bmp_(bmp), fallback_(fallback) {}

void BmpExportSource::DrawFrame(DeviceContext& dc, DibBitmap& target, int, int, int x, int y) {
    if (bmp_ && bmp_->Picture()) CopyPicture(*bmp_->Picture(), dc, target, x, y);
}

// Inclusive as well: a width of 0, or no picture, gives -1.
int BmpExportSource::GetFrameRight(int) { return bmp_ ? bmp_->Width() - 1 : -1; }
int BmpExportSource::GetFrameBottom(int) { return bmp_ ? bmp_->Height() - 1 : -1; }

const Palette* BmpExportSource::GetPalette() {
    return bmp_ && bmp_->GetImagePalette() ? bmp_->GetImagePalette() : fallback_;
}

}  // namespace kq
