/*
 * Builds PCX and BMP files in memory from a layout that can override some of the header fields.
 * Both builders fill a zeroed header at fixed offsets and derive sizes from the picture unless
 * told otherwise. PCX rows are run-length coded and appended one by one, while BMP rows are
 * written straight into a buffer sized beforehand. The pattern and the colour ramp supply
 * predictable pixels and palettes.
 */
#include "tests/support/picture_files.h"

#include <algorithm>

namespace kq::test {

namespace {

// Stores the low byte first, over bytes that must already exist.
void Put16(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Values wrap at 256. As 37 is odd, any 256 neighbouring pixels of a row differ, and each row is
// the one above moved by three: row 1 starts with 116, the value at column 3 of row 0.
IndexRows PatternRows(int width, int height) {
    IndexRows rows(static_cast<std::size_t>(height), Bytes(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[y][x] = static_cast<std::uint8_t>((x + 3 * y) * 37 + 5);
    return rows;
}

Bytes PcxEncodeLine(const Bytes& line, int lineLength) {
    Bytes padded = line;
    // Fills the line with zeros up to lineLength; a longer line is kept whole.
    padded.resize(static_cast<std::size_t>(std::max<int>(lineLength, static_cast<int>(line.size()))), 0);
    Bytes out;
    for (std::size_t i = 0; i < padded.size();) {
        std::size_t run = 1;
        while (i + run < padded.size() && run < 63 && padded[i + run] == padded[i]) ++run;
        // A value from 0xC0 up would be read as a count, so even a single one is written as a run:
        // 200 becomes C1 C8.
        if (run == 1 && padded[i] < 0xC0) {
            out.push_back(padded[i]);
        } else {
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            out.push_back(padded[i]);
        }
        i += run;
    }
    return out;
}

Bytes BuildPcx(const PcxSpec& layout) {
    const int height = static_cast<int>(layout.rows.size());
    const int width = height ? static_cast<int>(layout.rows[0].size()) : 0;
    Bytes b(128, 0);
    b[0] = layout.manufacturer;
    b[1] = layout.version;
    b[2] = layout.encoding;
    b[3] = layout.bitsPerPixel;
    Put16(b, 4, layout.xmin);
    Put16(b, 6, layout.ymin);
    // The maximum is the last column itself, not one past it: 10 pixels from xmin 5 end at 14.
    Put16(b, 8, layout.xmax.value_or(layout.xmin + width - 1));
    Put16(b, 10, layout.ymax.value_or(layout.ymin + height - 1));
    b[65] = layout.planes;
    const int lineLength = layout.bytesPerLine.value_or(width);
    Put16(b, 66, lineLength);
    for (const Bytes& row : layout.rows) {
        // Rows are coded separately, so no run crosses from one into the next.
        const Bytes coded = PcxEncodeLine(row, lineLength);
        b.insert(b.end(), coded.begin(), coded.end());
    }
    if (layout.palette) {
        // The marker byte comes directly before the palette at the file's end; with 768 palette
        // bytes it is 769 from the end.
        b.push_back(0x0C);
        b.insert(b.end(), layout.palette->begin(), layout.palette->end());
    }
    return b;
}

// The three channels follow different ramps, so swapped channels show up. Entry 100 is 100, 155,
// 44, as 300 wraps at 256.
Bytes RampRgb() {
    Bytes rgb;
    for (int i = 0; i < 256; ++i) {
        rgb.push_back(static_cast<std::uint8_t>(i));
        rgb.push_back(static_cast<std::uint8_t>(255 - i));
        rgb.push_back(static_cast<std::uint8_t>(i * 3));
    }
    return rgb;
}

Bytes BuildBmp(const BmpSpec& layout) {
    const int rows = layout.height < 0 ? -layout.height : layout.height;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const std::size_t stride = (static_cast<std::size_t>(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
    const std::uint32_t tableAt = 14 + layout.infoSize;
    const std::uint32_t offset =
        layout.pixelOffset.value_or(tableAt + static_cast<std::uint32_t>(layout.colorTable.size()));
    // Leaves room for both the colour table and the pixels, even when a given pixel offset lies
    // before the table's end or far beyond it.
    Bytes b(std::max<std::size_t>(tableAt + layout.colorTable.size(), offset) + stride * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, offset);
    Put32(b, 14, layout.infoSize);
    Put32(b, 18, static_cast<std::uint32_t>(layout.width));
    // The sign is kept in the file, where a negative height means the top row comes first.
    Put32(b, 22, static_cast<std::uint32_t>(layout.height));
    Put16(b, 26, 1);
    Put16(b, 28, layout.bitsPerPixel);
    Put32(b, 30, layout.compression);
    Put32(b, 34, static_cast<std::uint32_t>(stride * rows));
    Put32(b, 46, layout.colorsUsed);
    std::copy(layout.colorTable.begin(), layout.colorTable.end(), b.begin() + tableAt);
    for (int r = 0; r < rows; ++r) {
        // The file's row k is the picture's row k top-down, or from the bottom.
        const int pictureRow = layout.height < 0 ? r : rows - 1 - r;
        std::uint8_t* line = b.data() + offset + stride * static_cast<std::size_t>(r);
        for (int x = 0; x < layout.width; ++x) {
            const std::uint32_t v = layout.pixels[pictureRow][x];
            switch (layout.bitsPerPixel) {
                case 1:
                    // The leftmost pixel takes the highest bit. Pixels are combined with OR, which
                    // relies on the buffer starting as zeros.
                    line[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
                    break;
                case 4:
                    // Even columns take the high half of the byte, odd ones the low half.
                    line[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4));
                    break;
                case 8:
                    line[x] = static_cast<std::uint8_t>(v);
                    break;
                case 24:
                    // The low byte goes first, so a value written as 0xRRGGBB is stored as blue,
                    // green, red.
                    line[3 * x] = static_cast<std::uint8_t>(v);
                    line[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    line[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                    break;
                default:
                    for (int i = 0; i < 4; ++i) line[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
                    break;
            }
        }
    }
    return b;
}

}  // namespace kq::test
