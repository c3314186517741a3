#pragma once
// Writing DCC files: frames of palette indexes (0 transparent) become, per
// direction, the bit-packed frame headers with the smallest field widths the
// values allow, and the cell streams the decoder reads (EqualCells,
// PixelMask, EncodingType, RawPixelCodes and the pixel-code displacements).
// Each cell takes the cheapest way its pixels can be told: left equal to the
// cell drawn there before, carrying over some of that cell's four codes, or
// new codes as displacements or raw values; each direction keeps the
// streams that make it smallest.
//
// A cell holds at most four colours (transparent counts as one). A frame
// with more in some cell is coded with that cell's colours reduced to the
// four that matter most (transparency kept), each other pixel taking the
// nearest of them; the count of such cells is given back. A direction whose
// frames are all empty (no pixels) is written with one transparent pixel a
// frame, which the decoder can place.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/fault.h"

namespace kq {

struct DccEncoderFrame {
    int width = 0;
    int height = 0;
    int xoffset = 0;  // the left column
    int yoffset = 0;  // the bottom row
    std::span<const std::uint8_t> pixels;  // height rows of width, top row first
};

struct DccEncoding {
    std::vector<std::uint8_t> bytes;
    // Cells whose colours had to be reduced to four.
    std::size_t reducedCells = 0;
};

// `frames`: direction d's frame f at d * framesPerDirection + f. `palette`
// (256 red, green, blue triples), when given, measures which colours are
// nearest when a cell's colours are reduced; else the nearest index is taken.
Result<DccEncoding> EncodeDcc(int directions, int framesPerDirection, std::span<const DccEncoderFrame> frames,
                              const std::string& name, const std::array<std::uint8_t, 768>* palette = nullptr);

}  // namespace kq
