// The DCC viewer's export operations: those of the file's export source.
#include "viewers/dcc_viewer.h"

namespace kq {

void DccViewer::DrawFrame(DeviceContext& dc, DibBitmap& target, int displayDirection, int frame, int x, int y) {
    // Handed over before each draw, so that the frame comes out in the colours shown now and not
    // in those of an earlier call.
    exportSource_.SetColors(Colors());
    exportSource_.DrawFrame(dc, target, displayDirection, frame, x, y);
}

// ComputeBounds does nothing in this viewer, so these edges need no call before them except
// SetDirection, which chooses the direction they describe.
int DccViewer::GetBoundsLeft() { return exportSource_.GetBoundsLeft(); }
int DccViewer::GetBoundsTop() { return exportSource_.GetBoundsTop(); }
int DccViewer::GetBoundsRight() { return exportSource_.GetBoundsRight(); }
int DccViewer::GetBoundsBottom() { return exportSource_.GetBoundsBottom(); }
// The frame number counts within the current direction; no direction is passed.
int DccViewer::GetFrameLeft(int frame) { return exportSource_.GetFrameLeft(frame); }
int DccViewer::GetFrameTop(int frame) { return exportSource_.GetFrameTop(frame); }
int DccViewer::GetFrameRight(int frame) { return exportSource_.GetFrameRight(frame); }
int DccViewer::GetFrameBottom(int frame) { return exportSource_.GetFrameBottom(frame); }

}  // namespace kq
