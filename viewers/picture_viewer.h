#pragma once
// What the PCX and BMP viewers share: one direction of one frame, "Save As"
// enabled while they live, the file saved unchanged in its own format, and
// bounds that are the one frame's box.
#include <cstdint>
#include <string_view>

#include "export/picture_export_sources.h"
#include "viewers/viewer.h"

namespace kq {

class PictureViewer : public Viewer {
public:
    int GetDirectionCount() override { return 1; }
    int GetFrameCount() override { return 1; }
    // The export operations are those of the picture's export source (which
    // quillet export draws through too); the palette stays the viewer's.
    // The own extension (any case): the loaded bytes written unchanged; a
    // file that cannot be created is the fault, and the export driver stops
    // there.
    bool SavesNatively(std::string_view extension) override { return Source().SavesNatively(extension); }
    Status SaveNative(const char* path, const char* extension) override { return Source().SaveNative(path, extension); }
    void ComputeBounds(int direction) override { Source().ComputeBounds(direction); }
    int GetBoundsLeft() override { return Source().GetBoundsLeft(); }
    int GetBoundsTop() override { return Source().GetBoundsTop(); }
    int GetBoundsRight() override { return Source().GetBoundsRight(); }
    int GetBoundsBottom() override { return Source().GetBoundsBottom(); }
    void DrawFrame(DeviceContext& dc, DibBitmap& target, int direction, int frame, int x, int y) override {
        Source().DrawFrame(dc, target, direction, frame, x, y);
    }
    int GetFrameLeft(int frame) override { return Source().GetFrameLeft(frame); }
    int GetFrameTop(int frame) override { return Source().GetFrameTop(frame); }
    int GetFrameRight(int frame) override { return Source().GetFrameRight(frame); }
    int GetFrameBottom(int frame) override { return Source().GetFrameBottom(frame); }

    // The one-direction table, all entries 0.
    const DirectionOrderTable* directionOrder = nullptr;

protected:
    PictureViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~PictureViewer() override;
    // The viewer's own copy of the file's bytes.
    MemBlock CopyOfBytes() const;
    // The export source over the picture the viewer holds.
    virtual PictureExportSource& Source() = 0;
};

}  // namespace kq
