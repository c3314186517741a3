#pragma once
// Pictures read for an import: PNG (libpng), GIF (giflib, every image of an
// animation composed on its screen), BMP and PCX (the project's readers),
// each as indexes with their colour table or as red, green, blue, alpha.
// Every reader checks sizes against a ceiling and against its bytes before
// allocating, and gives a damaged, cut-short or hostile file as a fault.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace kq {

// Pictures larger than this many pixels (and GIF animations whose images
// together would be) are refused.
inline constexpr std::uint64_t ImportPixelLimit = std::uint64_t{1} << 26;

struct ImportPicture {
    int width = 0;
    int height = 0;
    // Where the picture lies on the canvas it was cut from (a PCX's box, a
    // PNG's oFFs), and that canvas's size (0 when unknown).
    int x = 0;
    int y = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    // The part of the picture that is one frame's box as a writer cut it
    // (a PNG with oFFs, a PCX with its box on a larger picture, a GIF image
    // that its screen forgets again): kept whole, margins and all. Other
    // pictures are cut to their ink.
    bool boxed = false;
    int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;

    bool indexed = false;
    // Indexed: width x height indexes, top row first, and the colour table.
    std::vector<std::uint8_t> indices;
    int colorCount = 0;
    std::array<std::uint8_t, 768> rgb{};
    // Indexed: per pixel 1 when opaque; empty when the file says nothing
    // about transparency (no tRNS, no transparent GIF index).
    std::vector<std::uint8_t> opaque;
    // Not indexed: width x height pixels of red, green, blue, alpha.
    std::vector<std::uint8_t> rgba;

    std::size_t PixelCount() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};

// `name` names the file in faults.
Result<ImportPicture> ReadPngPicture(std::span<const std::uint8_t> bytes, const std::string& name);
// Every image of the file, each the whole screen as it stands after that
// image (disposal methods applied); indexed with the global colour table when
// no image has a table of its own.
Result<std::vector<ImportPicture>> ReadGifPictures(std::span<const std::uint8_t> bytes, const std::string& name);
Result<ImportPicture> ReadBmpPicture(std::span<const std::uint8_t> bytes, const std::string& name);
Result<ImportPicture> ReadPcxPicture(std::span<const std::uint8_t> bytes, const std::string& name);

enum class PictureKind { Unknown, Png, Gif, Bmp, Pcx };
// From the first bytes.
PictureKind PictureKindOf(std::span<const std::uint8_t> bytes);

// Any of the four, told by its first bytes: one picture, or a GIF's images.
Result<std::vector<ImportPicture>> ReadPictures(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace kq
