#include "export/cof_export_source.h"

namespace kq {

void CofExportSource::ComputeBounds(int displayDirection) {
    if (!cof_) return;
    // A damaged component direction draws nothing; its fault was said when
    // the viewer showed the direction.
    (void)cof_->SetCofDirection(displayDirection, 0);
    cof_->ComputeCofBounds(displayDirection);
}

void CofExportSource::DrawFrame(DeviceContext&, DibBitmap& target, int displayDirection, int frame, int x, int y) {
    if (cof_) cof_->DrawCofFrame(target, displayDirection, frame, x, y, colors_);
}

}  // namespace kq
