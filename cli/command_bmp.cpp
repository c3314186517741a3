// quillet bmp: a BMP picture's headers, or the picture itself as a PPM.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/picture_command.h"
#include "cli/quillet.h"
#include "sprites/color_maps.h"
#include "sprites/bmp_image.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "bmp";

void PrintHeader(const BmpImage& image) {
    const BmpHeader& h = image.Header();
    std::printf("Pixel offset:\t%u\n", h.pixelOffset);
    std::printf("Header size:\t%u\n", h.infoSize);
    std::printf("Width:\t\t%d\n", h.width);
    // A negative height is how a BMP says that its first row is the top one: -480 prints as "-480
    // (top-down)".
    std::printf("Height:\t\t%d (%s)\n", h.height, h.height < 0 ? "top-down" : "bottom-up");
    std::printf("Planes:\t\t%d\n", h.planes);
    std::printf("Bits per pixel:\t%d\n", h.bitsPerPixel);
    std::printf("Compression:\t%u\n", h.compression);
    std::printf("Image size:\t%u\n", h.imageSize);
    std::printf("Colours used:\t%u\n", h.colorsUsed);
    // A null palette means that the pixels hold their colours themselves, so there is no table to
    // count.
    if (image.GetImagePalette())
        std::printf("Palette:\tcolour table of %d entries\n", image.ColorCount());
    else
        std::printf("Palette:\tnone (direct colours)\n");
}

int Render(const BmpImage& image, const SpriteCommandLine& line, const SpriteSource& source) {
    if (!image.Picture()) return StatusFailed;
    // Its own colours unless colours are asked for.
    const bool chosen = line.colors.Any();
    CommandColors colors;
    // The source is asked for colours only when the command line names some; otherwise `colors`
    // keeps its defaults and a picture with a palette of its own needs nothing else.
    if (chosen) {
        if (const int status = ChooseColors(CommandName, line.colors, source, colors); status != StatusOk)
            return status;
    }
    // The palette is null both when colours were chosen and when the picture has direct colours;
    // `chosen` goes along to tell the two apart.
    return WritePictureIn(CommandName, line.options.output, *image.Picture(),
                          chosen ? nullptr : image.GetImagePalette(), chosen, colors.choice.entries);
}

}  // namespace

int RunBmp(const Arguments& args) {
    return RunPictureCommand<BmpImage>(CommandName, args, PrintHeader, Render);
}

}  // namespace kq::cli
