#pragma once
// A COF composite as the export driver draws it: each direction decoded in
// every component and bounded, each frame composed in draw order. The COF
// viewer's "Save As" and quillet export both draw through it.
#include "export/exporter.h"
#include "sprites/cof_file.h"

namespace kq {

class CofExportSource final : public ExportSource {
public:
    // Without a COF (one that could not be read) nothing is drawn and the
    // boxes are empty. The COF is not owned; the colours point into the
    // palette chooser's state, which outlives the export.
    CofExportSource(CofFile* cof, const DrawingColors& colors) : cof_(cof), colors_(colors) {}

    int GetFrameCount() override { return cof_ ? cof_->GetFrameCount() : 0; }
    // A COF is written only as pictures.
    Status SaveNative(const char* path, const char*) override {
        return Fault{.kind = FaultKind::Unsupported, .file = path ? path : "", .detail = "a COF has no picture format of its own"};
    }
    void SetPageMode(int) override {}
    void ComputeBounds(int displayDirection) override;
    void DrawFrame(DeviceContext& dc, DibBitmap& target, int displayDirection, int frame, int x, int y) override;
    int GetBoundsLeft() override { return cof_ ? cof_->Bounds().left : CofBoxStart; }
    int GetBoundsTop() override { return cof_ ? cof_->Bounds().top : CofBoxStart; }
    int GetBoundsRight() override { return cof_ ? cof_->Bounds().right : -CofBoxStart; }
    int GetBoundsBottom() override { return cof_ ? cof_->Bounds().bottom : -CofBoxStart; }
    int GetFrameLeft(int frame) override { return cof_ ? cof_->FrameBox(frame).left : CofBoxStart; }
    int GetFrameTop(int frame) override { return cof_ ? cof_->FrameBox(frame).top : CofBoxStart; }
    int GetFrameRight(int frame) override { return cof_ ? cof_->FrameBox(frame).right : -CofBoxStart; }
    int GetFrameBottom(int frame) override { return cof_ ? cof_->FrameBox(frame).bottom : -CofBoxStart; }
    const Palette* GetPalette() override { return colors_.palette; }

private:
    CofFile* cof_;
    DrawingColors colors_;
};

}  // namespace kq
