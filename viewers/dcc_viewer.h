#pragma once
// The viewer of DCC animations: the file, direction and frame headers with
// the decoder's findings as text, the sizes and first bits of the
// direction's streams in the detail list, the current frame in the preview
// around its origin, the file saved unchanged as "dcc", and the decoded
// frames for the export driver. It works on the main window's bytes, which
// outlive it.
#include <memory>

#include "export/dcc_export_source.h"
#include "sprites/dcc_file.h"
#include "viewers/viewer.h"

namespace kq {

class DccViewer : public Viewer {
public:
    // Reads the headers only; the first SetDirection decodes. Enables "Save
    // As" (40062) while it lives.
    DccViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~DccViewer() override;

    int GetDirectionCount() override;
    int GetFrameCount() override;
    // Display direction d becomes the angle slot in `direction`; its file
    // direction is decoded once (again only with reload 1).
    void SetDirection(int displayDirection, int reload) override;
    // Keeps the chosen frame when the direction still has it.
    void FillFrameList() override;
    // Stream sizes and contents of the selected direction.
    void UpdateDetailList() override;
    // "dcc" in any case: the bytes unchanged; "dc6": every direction
    // converted. The success message only when the file was written.
    bool SavesNatively(std::string_view extension) override { return exportSource_.SavesNatively(extension); }
    Status SaveNative(const char* path, const char* extension) override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;

    // The export operations are those of the file's export source (which
    // quillet export draws through too); the palette stays the one shown.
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

    // The angle slot of display direction d.
    int SlotOf(int displayDirection) const;
    // The file direction of the current slot, or of display direction d; -1
    // when the file has none.
    int CurrentFileDirection() const;
    int FileDirectionOfDisplay(int displayDirection) const;

    std::unique_ptr<DccFile> resource;

private:
    DccExportSource exportSource_{nullptr, DrawingColors{}};
    void DrawFileHeader(DeviceContext& dc);
    void DrawDirectionHeader(DeviceContext& dc, int fileDirection);
    void DrawFrameHeader(DeviceContext& dc, int fileDirection, int frame);
    void DrawPreview(DeviceContext& dc, int frame);
};

}  // namespace kq
