#pragma once
// What the picture commands (pcx, bmp) share: reading the file quietly, so
// that its problem is said once under the command's name, and writing the
// picture through its own palette, or through the colours the command line
// chose.
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/sprite_command_line.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"
#include "sprites/picture_fault.h"

namespace kq::cli {

// The picture decoded from the bytes; null when memory is lacking.
template <class Image>
std::unique_ptr<Image> DecodePicture(const CountedVector<std::uint8_t>& bytes, const std::string& name) {
    return std::unique_ptr<Image>(new Image(std::span<const std::uint8_t>(bytes), name));
}

// Reports the problem on stderr under the command's name; its exit status
// when there is one, else StatusOk.
int ReportProblem(std::string_view command, const std::optional<Fault>& problem);

// Writes the picture as a PPM or PNG (as WritePicture): 8-bit pixels through `own` (null: the chosen
// palette's entries), 32-bit pixels as they are, or, when `matchChosen`, as the
// nearest colours of the chosen palette. Returns the exit status.
int WritePictureIn(std::string_view command, const std::string& output, const DibBitmap& picture, const Palette* own,
                   bool matchChosen, PaletteEntries chosen);

// "info": the headers printed by `print` (not for a file of another kind),
// then the problem said once. Returns the exit status.
template <class Image, class Print>
int RunPictureInfo(std::string_view command, const SourceArgs& source, Print print) {
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (int status = ReadSprite(command, source, bytes, name); status != StatusOk) return status;
    const std::unique_ptr<Image> image = DecodePicture<Image>(bytes, name);
    if (!image) return StatusFailed;
    if (image->Problem() && image->Problem()->kind == FaultKind::NotThisKind)
        return ReportProblem(command, image->Problem());
    print(*image);
    if (std::fflush(stdout) != 0) return StatusFailed;
    return ReportProblem(command, image->Problem());
}

// "render": the picture read from the source quietly, refused with its
// problem or without the one frame asked for, then drawn and written by
// `draw(image, line, source)`. Returns the exit status.
template <class Image, class Draw>
int RunPictureRender(std::string_view command, const SpriteCommandLine& line, Draw draw) {
    int status = StatusOk;
    auto source = OpenSpriteSource(command, line.source, status);
    if (!source) return status;
    CountedVector<std::uint8_t> bytes;
    std::string name;
    if (status = source->Read(command, bytes, name); status != StatusOk) return status;
    const std::unique_ptr<Image> image = DecodePicture<Image>(bytes, name);
    if (!image) return StatusFailed;
    if (image->Problem()) return ReportProblem(command, image->Problem());
    if (!HasFrame(command, name, 1, 1, line.options)) return StatusFailed;
    return draw(*image, line, *source);
}

// A picture command whole: its command line, then "render" or "info".
template <class Image, class Print, class Draw>
int RunPictureCommand(std::string_view command, const Arguments& args, Print print,
                      Draw draw) {
    int status = StatusOk;
    auto line = ParseSpriteCommandLine(command, args, status);
    if (!line) return status;
    if (line->render) return RunPictureRender<Image>(command, *line, draw);
    return RunPictureInfo<Image>(command, line->source, print);
}

}  // namespace kq::cli
