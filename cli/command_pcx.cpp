// quillet pcx: a PCX picture's header, or the picture itself as a PPM.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/picture_command.h"
#include "cli/quillet.h"
#include "sprites/color_maps.h"
#include "sprites/pcx_image.h"

namespace kq::cli {

namespace {

constexpr std::string_view CommandName = "pcx";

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

int RunRender(const SpriteCommandLine& line) {
    int status = StatusOk;
    auto source = OpenSpriteSource(CommandName, line.source, status);
    if (!source) return status;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (status = source->Read(CommandName, bytes, name); status != StatusOk) return status;
    const std::unique_ptr<PcxImage> read = DecodeQuietly<PcxImage>(bytes, name);
    if (!read) return StatusFailed;
    const PcxImage& image = *read;
    if (image.Problem()) return ReportProblem(CommandName, image.Problem(), "PCX", name);
    if (!HasFrame(CommandName, name, 1, 1, line.options)) return StatusFailed;
    // Its own palette unless colours are asked for (or it has none).
    const bool chosen = line.colors.Any() || !image.GetImagePalette();
    if (chosen && (status = ChooseColors(CommandName, line.colors, *source)) != StatusOk) return status;
    DibBitmap picture(image.Width(), image.Height(), 8);
    if (!picture.Valid()) return StatusFailed;  // reported on stderr
    // The header's position is part of the drawing; the file shows from its corner.
    const int x = -image.Header().xmin;
    const int y = -image.Header().ymin;
    const std::optional<ColorMap> map = chosen ? CurrentColorMap() : std::nullopt;
    if (map)
        DrawPcxMapped(image, picture, x, y, *map);
    else
        DrawPcx(image, picture, x, y);
    return WritePictureIn(CommandName, line.options.output, picture, chosen ? nullptr : image.GetImagePalette(), false);
}

}  // namespace

int RunPcx(const Arguments& args) {
    int status = StatusOk;
    auto line = ParseSpriteCommandLine(CommandName, args, status);
    if (!line) return status;
    if (line->render) return RunRender(*line);
    return RunPictureInfo<PcxImage>(CommandName, "PCX", line->source,
                                    [](const PcxImage& image) { PrintHeader(image); });
}

}  // namespace kq::cli
