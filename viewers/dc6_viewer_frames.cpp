// The DC6 viewer's export operations: those of the file's export source.
#include "viewers/dc6_viewer.h"

namespace kq {

void Dc6Viewer::ComputeBounds(int displayDirection) { exportSource_.ComputeBounds(displayDirection); }

void Dc6Viewer::DrawFrame(DeviceContext& dc, DibBitmap& target, int displayDirection, int frame, int x, int y) {
    // The source was built with default DrawingColors, so the current ones are handed over before
    // each draw; otherwise a palette change would not reach the exported frame.
    exportSource_.SetColors(Colors());
    exportSource_.DrawFrame(dc, target, displayDirection, frame, x, y);
}

// The four edges refer to the direction and page mode last passed on by SetDirection and
// SetPageMode.
int Dc6Viewer::GetFrameLeft(int frame) { return exportSource_.GetFrameLeft(frame); }
int Dc6Viewer::GetFrameTop(int frame) { return exportSource_.GetFrameTop(frame); }
int Dc6Viewer::GetFrameRight(int frame) { return exportSource_.GetFrameRight(frame); }
int Dc6Viewer::GetFrameBottom(int frame) { return exportSource_.GetFrameBottom(frame); }

}  // namespace kq
