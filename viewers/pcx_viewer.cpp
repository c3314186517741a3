/*
 * Loads a PCX picture and paints its header fields and its zoomed preview. The constructor decodes
 * a copy of the file and then makes the export source from that image, which the base class uses
 * for saving and exporting. Paint switches to the picture's own palette only if it has one, and
 * GetPalette makes the same choice for other callers.
 */
#include "viewers/pcx_viewer.h"

#include <optional>

#include "sprites/color_maps.h"
#include "ui/fault_box.h"
#include "viewers/format_text.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/zoomed_preview.h"

namespace kq {

PcxViewer::PcxViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                     int fileSize_)
    : PictureViewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    busy = 1;
    const std::uint32_t size = fileBytes && fileSize > 0 ? static_cast<std::uint32_t>(fileSize) : 0;
    resource.reset(new PcxImage(CopyOfBytes(), size, filePath));
    // A faulty picture is reported but the object is kept, so resource is set even then.
    if (resource->Problem()) ShowFault(*resource->Problem());
    // Made from a plain pointer to the image, so it must come after the reset above and be made
    // again if resource is ever replaced.
    exportSource_ = PcxExportSource(resource.get(), nullptr);
    busy = 0;
}

PcxViewer::~PcxViewer() {
    busy = 1;
    resource.reset();
    busy = 0;
}

void PcxViewer::DrawInformation(DeviceContext& dc) {
    if (!resource) return;
    const PcxHeader& h = resource->Header();
    DrawTabbedBlock(dc, 20,
                    {{10, FormatText("Manufacturer:\t%02x", h.manufacturer)},
                     {26, FormatText("Version:\t%d", h.version)},
                     {42, FormatText("Encoding:\t%d", h.encoding)},
                     {58, FormatText("Bits per pixel:\t%d", h.bitsPerPixel)},
                     {74, FormatText("Planes:\t\t%d", h.planes)},
                     {90, FormatText("Bytes per line:\t%d", h.bytesPerLine)}});
    DrawTabbedBlock(dc, 340,
                    {{10, FormatText("xmin:\t\t%d", h.xmin)},
                     {26, FormatText("ymin:\t\t%d", h.ymin)},
                     {42, FormatText("xmax:\t\t%d", h.xmax)},
                     {58, FormatText("ymax:\t\t%d", h.ymax)},
                     {74, FormatText("Size:\t\t%d x %d", resource->Width(), resource->Height())},
                     {90, std::string(resource->GetImagePalette() ? "Palette:\town, 256 colours"
                                                                 : "Palette:\tnone (the game's)")}});
}

void PcxViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    DrawInformation(dc);
    // One direction of one frame: the lists' selections change nothing.
    const Palette* own = resource ? resource->GetImagePalette() : nullptr;
    const LogicalPalette* previous = nullptr;
    // Without an own palette the device context is left as it was, and the matching test at the
    // end skips the restore.
    if (own) {
        previous = dc.SelectPalette(&own->Handle());
        dc.RealizePalette();
    }
    DrawZoomedPreview(*this, dc, [&](DibBitmap& bitmap) {
        if (!resource) return;
        const int x = RoundToInt(PanX);
        const int y = RoundToInt(PanY);
        // The preview applies the current sprite map if there is one; without it the picture's own
        // indexes are drawn.
        if (const std::optional<ColorMap> map = Colors().spriteMap)
            DrawPcxMapped(*resource, bitmap, x, y, *map);
        else
            DrawPcx(*resource, bitmap, x, y);
    });
    if (own) dc.SelectPalette(previous);
}

const Palette* PcxViewer::GetPalette() {
    if (resource && resource->GetImagePalette()) return resource->GetImagePalette();
    return Viewer::GetPalette();
}

}  // namespace kq
