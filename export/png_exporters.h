#pragma once
// Indexed PNG export (colour type 3, the palette in PLTE, index 0 fully
// transparent in tRNS when the export is transparent): numbered frames like
// the PCX sequence ("<stem>_png/03/000.png", the frame's box), or one sprite
// sheet per direction ("<stem>_sheet/03.png") with a JSON description
// beside it ("03.json"): the cell size, each frame's cell and box, and the
// sprite's origin inside a cell.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "export/sequence_exporters.h"

namespace kq {

// Where a picture cut from a larger one lay in it (an oFFs chunk in pixels).
struct PngOffset {
    int x = 0;
    int y = 0;
};

// A whole PNG file of `height` rows of `width` indexes, row r at
// pixels[r * width]; transparentIndex -1 writes no tRNS. Empty on failure.
std::vector<std::uint8_t> EncodeIndexedPng(int width, int height, std::span<const std::uint8_t> pixels,
                                           std::span<const std::uint8_t, 768> rgb, int transparentIndex,
                                           const PngOffset* offset = nullptr);

// A whole PNG file (colour type 2) of `height` rows of `width` red, green,
// blue triples, row r at rgb[3 * r * width]. Empty on failure.
std::vector<std::uint8_t> EncodeRgbPng(int width, int height, std::span<const std::uint8_t> rgb);

class PngExporter : public SequenceExporter {
public:
    PngExporter();
};

class SheetExporter : public Exporter {
public:
    // With `directions` > 0 the sheet collects that many directions, one
    // export after another with the same picture size, each in its rows, and
    // is written as "<stem>_sheet/all.png" after the last; otherwise each
    // export writes its own sheet at End.
    explicit SheetExporter(int directions = 0) : directionsWanted_(directions) {}

    Status Begin(const std::string& path, int width, int height, int colors, int bitsPerColor, int background,
              int frameCount, int direction) override;
    void SetColor(int index, int red, int green, int blue) override;
    void AddFrame(int x, int y, int width, int height, const DibBitmap& picture, int background, int transparent,
                  int delay) override;
    void End() override;
    void SetOrigin(int x, int y) override;

    // The PNG and JSON names of the sheet.
    std::string ImageName() const { return name_ + ".png"; }
    std::string JsonName() const { return name_ + ".json"; }

private:
    struct Cell {
        int direction = 0;
        int frame = 0;
        int row = 0;
        int column = 0;
        int x = 0, y = 0, width = 0, height = 0;  // the frame's box in the cell
    };

    void Write();
    std::string Json() const;

    int directionsWanted_ = 0;
    int directionsDone_ = 0;
    std::string name_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int originX_ = 0;
    int originY_ = 0;
    int transparent_ = 1;
    int currentDirection_ = 0;
    int frameInDirection_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    std::array<std::uint8_t, 768> rgb_{};
    std::vector<Cell> cells_;
    // The cells' pictures, one after another, cellWidth_ x cellHeight_ each.
    std::vector<std::uint8_t> pictures_;
};

}  // namespace kq
