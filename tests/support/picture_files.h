#pragma once
// PCX and BMP files built in the tests, written from the formats' layouts
// and independent of the readers: a picture is given as index rows, the
// header fields can be set to anything, and the run-length coder is the
// textbook one (runs of up to 63 equal bytes within a line; a single byte
// below 0xC0 stored as itself).
#include <cstdint>
#include <optional>
#include <vector>

namespace kq::test {

using Bytes = std::vector<std::uint8_t>;
using IndexRows = std::vector<Bytes>;

// Index (x + 3y) * 37 + 5 mod 256, which includes values of 0xC0 and more.
IndexRows PatternRows(int width, int height);

// One line run-length coded, padded with zeros to `lineLength` bytes.
Bytes PcxEncodeLine(const Bytes& line, int lineLength);

struct PcxSpec {
    IndexRows rows{};
    std::uint8_t manufacturer = 0x0A;
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;
    std::uint8_t bitsPerPixel = 8;
    std::uint8_t planes = 1;
    int xmin = 0;
    int ymin = 0;
    // Defaults: xmin + width - 1, ymin + height - 1, the width.
    std::optional<int> xmax{}, ymax{}, bytesPerLine{};
    // 256 RGB triples after 0x0C, or no palette block.
    std::optional<Bytes> palette{};
};
Bytes BuildPcx(const PcxSpec& layout);

// Entry i: red i, green 255 - i, blue i * 3.
Bytes RampRgb();

struct BmpSpec {
    int width = 0;
    int height = 0;  // negative: rows stored top-down
    int bitsPerPixel = 8;
    // Per pixel, top row first: a colour-table index (1, 4, 8 bits) or
    // 0x00RRGGBB (24, 32 bits).
    std::vector<std::vector<std::uint32_t>> pixels{};
    // Entries of blue, green, red, 0 (written as given).
    Bytes colorTable{};
    std::uint32_t colorsUsed = 0;
    std::uint32_t infoSize = 40;
    std::uint32_t compression = 0;
    // Default: right after the colour table.
    std::optional<std::uint32_t> pixelOffset{};
};
Bytes BuildBmp(const BmpSpec& layout);

}  // namespace kq::test
