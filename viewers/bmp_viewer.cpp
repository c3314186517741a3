/*
 * Loads a BMP picture in the constructor into one image object that painting, the information
 * pane, the palette choice and the export source share. A picture with a problem is reported, but
 * its object stays, so later code tests for the picture and for the colour table separately. The
 * picture's own colour table, where there is one, goes before the palette the base viewer would
 * give.
 */
#include "viewers/bmp_viewer.h"

#include "ui/fault_box.h"
#include "viewers/format_text.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/zoomed_preview.h"

namespace kq {

BmpViewer::BmpViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                     int fileSize_)
    : PictureViewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    busy = 1;
    // Null bytes or a size that is not positive count as size 0, so a negative int never turns
    // into a huge unsigned length.
    const std::uint32_t size = fileBytes && fileSize > 0 ? static_cast<std::uint32_t>(fileSize) : 0;
    resource.reset(new BmpImage(CopyOfBytes(), size, filePath));
    if (resource->Problem()) ShowFault(*resource->Problem());
    // The export source is given the bare pointer, so this has to follow the line that fills
    // resource.
    exportSource_ = BmpExportSource(resource.get(), nullptr);
    busy = 0;
}

BmpViewer::~BmpViewer() {
    busy = 1;
    resource.reset();
    busy = 0;
}

void BmpViewer::DrawInformation(DeviceContext& dc) {
    if (!resource) return;
    const BmpHeader& h = resource->Header();
    // The height is printed with its sign: -64 reads "-64 (top-down)", 64 reads "64 (bottom-up)".
    DrawTabbedBlock(dc, 20,
                    {{10, FormatText("Pixel offset:\t%u", h.pixelOffset)},
                     {26, FormatText("Header size:\t%u", h.infoSize)},
                     {42, FormatText("Width:\t\t%d", h.width)},
                     {58, FormatText("Height:\t\t%d (%s)", h.height, h.height < 0 ? "top-down" : "bottom-up")},
                     {74, FormatText("Planes:\t\t%d", h.planes)}});
    DrawTabbedBlock(dc, 340,
                    {{10, FormatText("Bits per pixel:\t%d", h.bitsPerPixel)},
                     {26, FormatText("Compression:\t%u", h.compression)},
                     {42, FormatText("Image size:\t%u", h.imageSize)},
                     {58, FormatText("Colours used:\t%u", h.colorsUsed)},
                     {74, resource->GetImagePalette() ? FormatText("Palette:\tcolour table of %d entries", resource->ColorCount())
                                                     : std::string("Palette:\tnone (direct colours)")}});
}

void BmpViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    DrawInformation(dc);
    // One direction of one frame: the lists' selections and the animation
    // change nothing. An 8-bit picture's indexes mean its own colour table,
    // as a PCX's mean its palette, not the palette chosen for sprites.
    const Palette* own = resource ? resource->GetImagePalette() : nullptr;
    const LogicalPalette* previous = nullptr;
    if (own) {
        previous = dc.SelectPalette(&own->Handle());
        dc.RealizePalette();
    }
    DrawZoomedPreview(*this, dc, [&](DibBitmap& bitmap) {
        if (resource && resource->Picture())
            CopyPicture(*resource->Picture(), dc, bitmap, RoundToInt(PanX), RoundToInt(PanY));
    });
    // Puts back what was selected before, so the picture's palette does not stay in the context
    // after the paint.
    if (own) dc.SelectPalette(previous);
}

const Palette* BmpViewer::GetPalette() {
    if (resource && resource->GetImagePalette()) return resource->GetImagePalette();
    return Viewer::GetPalette();
}

}  // namespace kq
