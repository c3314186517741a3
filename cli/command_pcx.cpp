// quillet pcx: a PCX picture's header, or the picture itself as a PPM.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/fault_report.h"
#include "cli/picture_command.h"
#include "cli/quillet.h"
#include "sprites/color_maps.h"
#include "sprites/pcx_image.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "pcx";

// Prints the stored header fields first, then the size and palette as the image reports them. PCX
// bounds are inclusive, so an xmin of 0 and an xmax of 639 mean 640 columns.
void PrintHeader(const PcxImage& image) {
    const PcxHeader& h = image.Header();
    std::printf("Manufacturer:\t%02x\n", h.manufacturer);
    std::printf("Version:\t%d\n", h.version);
    std::printf("Encoding:\t%d\n", h.encoding);
    std::printf("Bits per pixel:\t%d\n", h.bitsPerPixel);
    std::printf("xmin:\t\t%d\n", h.xmin);
    std::printf("ymin:\t\t%d\n", h.ymin);
    std::printf("xmax:\t\t%d\n", h.xmax);
    std::printf("ymax:\t\t%d\n", h.ymax);
    std::printf("Planes:\t\t%d\n", h.planes);
    std::printf("Bytes per line:\t%d\n", h.bytesPerLine);
    std::printf("Size:\t\t%d x %d\n", image.Width(), image.Height());
    std::printf("Palette:\t%s\n", image.GetImagePalette() ? "own, 256 colours" : "none (drawn with the game's)");
}

int Render(const PcxImage& image, const SpriteCommandLine& line, const SpriteSource& source) {
    // Its own palette unless colours are asked for (or it has none).
    const bool chosen = line.colors.Any() || !image.GetImagePalette();
    // Left as constructed when the picture's own palette is used; in that case the writer below is
    // given that palette as well.
    CommandColors colors;
    if (chosen) {
        if (const int status = ChooseColors(CommandName, line.colors, source, colors); status != StatusOk)
            return status;
    }
    DibBitmap picture(image.Width(), image.Height(), 8);
    // Checked before any drawing, since the bitmap may have failed to be made.
    if (const auto& fault = picture.Problem()) return ReportFault(CommandName, *fault);
    // The header's position is part of the drawing; the file shows from its corner.
    const int x = -image.Header().xmin;
    // Cancels the header's offset: with ymin at 20, y is -20 and the top row lands on row 0.
    const int y = -image.Header().ymin;
    // Without a map the pixels are drawn unchanged, even when colours were chosen; the choice then
    // shows only in the palette written.
    const std::optional<ColorMap> map = chosen ? SpriteMapOf(colors.choice) : std::nullopt;
    if (map)
        DrawPcxMapped(image, picture, x, y, *map);
    else
        DrawPcx(image, picture, x, y);
    // The palette pointer is null exactly when colours were chosen, which leaves
    // colors.choice.entries to supply them.
    return WritePictureIn(CommandName, line.options.output, picture, chosen ? nullptr : image.GetImagePalette(), false,
                          colors.choice.entries);
}

}  // namespace

// The shared picture command takes the arguments and calls back here: PrintHeader for the header,
// Render for the picture.
int RunPcx(const Arguments& args) {
    return RunPictureCommand<PcxImage>(CommandName, args, PrintHeader, Render);
}

}  // namespace kq::cli
