#pragma once
// The viewer of DC6 sprites: the file header and the selected frame's header
// as text, the selected (or animated) frame in the preview at the current
// zoom and pan, the file saved unchanged as "dc6", and frames or pages for
// the export driver.
#include <memory>

#include "export/dc6_export_source.h"
#include "sprites/dc6_file.h"
#include "viewers/viewer.h"

namespace kq {

class PreviewWindow;

class Dc6Viewer : public Viewer {
public:
    // Keeps its own copy of the bytes. Enables "Save As" (40062) and turns the
    // main window's "Preview" button (1089) into 2089, enabled, while it lives.
    Dc6Viewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~Dc6Viewer() override;

    int GetDirectionCount() override;
    // Keeps the display direction in `direction`, so that an export writes
    // the direction shown.
    void SetDirection(int displayDirection, int reload) override;
    // Pages in page mode, else frames per direction.
    int GetFrameCount() override;
    // 2089: the page preview (a new one replaces the open one); then the
    // base commands.
    void OnCommand(WParam wParam, LParam lParam) override;
    // "dc6" in any case: the loaded bytes, unchanged.
    bool SavesNatively(std::string_view extension) override { return exportSource_.SavesNatively(extension); }
    Status SaveNative(const char* path, const char* extension) override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;

    // The export operations are those of the file's export source (which
    // quillet export draws through too); the palette stays the one shown.
    void SetPageMode(int flag) override;
    void ComputeBounds(int direction) override;
    // With the frame's own Left and Top plus (x, y); in page mode the frame is
    // the page number and (x, y) is not used.
    void DrawFrame(DeviceContext& dc, DibBitmap& target, int direction, int frame, int x, int y) override;
    int GetBoundsLeft() override { return exportSource_.GetBoundsLeft(); }
    int GetBoundsTop() override { return exportSource_.GetBoundsTop(); }
    int GetBoundsRight() override { return exportSource_.GetBoundsRight(); }
    int GetBoundsBottom() override { return exportSource_.GetBoundsBottom(); }
    // Frames of the current direction, boxed where the preview draws them
    // around the origin: (Left, Top - height) to (Left + width - 1, Top - 1);
    // from (0, 0) when every frame's Left and Top are 0. Page mode: every
    // frame has the first page's box.
    int GetFrameLeft(int frame) override;
    int GetFrameTop(int frame) override;
    int GetFrameRight(int frame) override;
    int GetFrameBottom(int frame) override;

    // The file direction shown as display direction d.
    int FileDirectionOf(int displayDirection) const;

    std::unique_ptr<Dc6File> resource;
    // Null for direction counts without a table: display order is file order.
    const DirectionOrderTable* directionOrder = nullptr;
    // The page preview opened from this viewer, or null; deleted with it.
    PreviewWindow* previewWindow = nullptr;

private:
    Dc6ExportSource exportSource_{nullptr, DrawingColors{}};
    // Frame `frame` of file direction fd as an absolute number, or -1 when the
    // file has no such frame.
    int AbsoluteFrame(int fileDirection, int frame) const;
    void DrawInformation(DeviceContext& dc, int fileDirection, int frame);
    void DrawPreview(DeviceContext& dc, int fileDirection, int frame);
};

}  // namespace kq
