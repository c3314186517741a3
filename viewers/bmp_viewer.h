#pragma once
// The viewer of BMP pictures: the picture in the preview at the current zoom
// and pan (an 8-bit picture keeps its indexes, drawn with the palette the
// main window selected; a 24- or 32-bit one is matched to it); saved
// unchanged as "bmp"; one frame, the whole picture, for the export driver,
// written with the file's own colour table.
#include <memory>

#include "sprites/bmp_image.h"
#include "viewers/picture_viewer.h"

namespace kq {

class BmpViewer : public PictureViewer {
public:
    BmpViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~BmpViewer() override;

    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    // The header fields in the information pane, as quillet bmp info gives them.
    void DrawInformation(DeviceContext& dc);
    // Its colour table, else the current palette.
    const Palette* GetPalette() override;

    std::unique_ptr<BmpImage> resource;

protected:
    PictureExportSource& Source() override { return exportSource_; }

private:
    BmpExportSource exportSource_{nullptr, nullptr};
};

}  // namespace kq
