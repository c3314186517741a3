#pragma once
// The viewer of PCX pictures: the picture in the preview at the current zoom
// and pan, through the current colour map and with its own palette when it
// has one; saved unchanged as "pcx"; one frame, placed at the header's
// xmin, ymin, for the export driver.
#include <memory>

#include "sprites/pcx_image.h"
#include "viewers/picture_viewer.h"

namespace kq {

class PcxViewer : public PictureViewer {
public:
    PcxViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize);
    ~PcxViewer() override;

    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    // The header fields in the information pane, as quillet pcx info gives them.
    void DrawInformation(DeviceContext& dc);
    // Its own palette, else the current one.
    const Palette* GetPalette() override;

    std::unique_ptr<PcxImage> resource;

protected:
    PictureExportSource& Source() override { return exportSource_; }

private:
    PcxExportSource exportSource_{nullptr, nullptr};
};

}  // namespace kq
