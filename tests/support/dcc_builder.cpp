/*
 * Turns pictures drawn as rows of characters into DCC bytes in two stages. EncodeDccDirection
 * splits each frame into cells and fills one BitWriter per stream; LayOutDcc then writes the file
 * header, the directions' offsets and each direction's fields and streams. BuildDcc runs both,
 * while LayOutDcc can also be given hand-made directions with false sizes. The frames of a
 * direction must be encoded in order, since what is written for a cell depends on which places
 * earlier cells have filled.
 */
#include "tests/support/dcc_builder.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace kq::test {

namespace {

// A picture the encoder cannot code. Thrown, so that the encoder needs no
// test framework (the demo builder uses it too): a test fails on it, the
// demo builder stops.
[[noreturn]] void ReportDccBuilderFailure(const std::string& what) {
    throw std::invalid_argument("DCC encoder: " + what);
}

// Bits taken by a frame field, looked up by its 4-bit width code. Code 0 gives no bits, so Put
// writes nothing for that field.
constexpr int Widths[16] = {0, 1, 2, 4, 6, 8, 10, 12, 14, 16, 20, 24, 26, 28, 30, 32};

// Sizes of the cells a run of pixels from `start` splits into.
std::vector<int> SplitRun(int start, int length) {
    // The first cell ends on a multiple of 4, the middle ones are 4 long and the last takes the
    // remaining 2 to 5, so no single pixel is left over at the end. Start 3 and length 10 give 1,
    // 4, 5. A run at most one pixel longer than the first cell stays whole, and length 0 gives one
    // cell of size 0.
    const int first = 4 - start % 4;
    if (length <= first + 1) return {length};
    std::vector<int> sizes{first};
    int rest = length - first;
    for (; rest > 5; rest -= 4) sizes.push_back(4);
    sizes.push_back(rest);
    return sizes;
}

// What the first pass over the pictures keeps for the second, which writes the pixels.
struct Cell {
    int frame;
    int column, row;  // within the frame
    int x, y;         // of its top-left pixel within the frame's picture
    int width, height;
    bool equal = false;
    // Highest code first, filled up with zeros; unused when `equal` is set.
    std::array<int, 4> codes{};
};

}  // namespace

// Characters outside the three ranges, '.' and '0' among them, mean index 0.
std::uint8_t PaletteIndexOf(char c) {
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(10 + c - 'a');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(36 + c - 'A');
    return 0;
}

// Inverse of PaletteIndexOf for indexes 0 to 61. Higher ones become '?', which would read back as
// 0.
char CharOfPaletteIndex(std::uint8_t index) {
    if (index == 0) return '.';
    if (index <= 9) return static_cast<char>('0' + index);
    if (index < 36) return static_cast<char>('a' + index - 10);
    if (index < 62) return static_cast<char>('A' + index - 36);
    return '?';
}

// Bits go in lowest first, and a new byte is opened only when a bit needs it. Put(5, 3) and then
// Put(1, 2) on an empty writer leave the byte 0x0D with 5 bits counted. Bits of the value above
// `width` are dropped.
void BitWriter::Put(std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i, ++bits_) {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(1u << (bits_ % 8));
    }
}

// Only the count moves: the bits passed over are already zero, and the next Put opens a new byte.
// A count of 11 becomes 16.
void BitWriter::AlignToByte() { bits_ = (bits_ + 7) / 8 * 8; }

// Copies bit by bit without aligning, so a stream may begin in the middle of a byte.
void BitWriter::Append(const BitWriter& other) {
    for (std::uint64_t i = 0; i < other.bits_; ++i) Put((other.bytes_[i / 8] >> (i % 8)) & 1, 1);
}

std::vector<std::uint8_t> LayOutDcc(const std::vector<DccRawDirection>& directions, const DccFileFields& fields) {
    // The file has a single frame count, taken from the first direction, so every direction needs
    // the same number of frames.
    const std::uint32_t framesPerDir = directions.empty() ? 0 : static_cast<std::uint32_t>(directions[0].frames.size());
    BitWriter file;
    file.Put(fields.file_signature, 8);
    file.Put(fields.version, 8);
    file.Put(static_cast<std::uint32_t>(directions.size()), 8);
    file.Put(framesPerDir, 32);
    file.Put(fields.tag, 32);
    file.Put(fields.coded_size, 32);
    std::vector<BitWriter> bodies;
    for (const DccRawDirection& dir : directions) {
        BitWriter out;
        out.Put(dir.outsize_coded, 32);
        out.Put(dir.compression_flag, 2);
        for (std::uint32_t code : dir.widthCodes) out.Put(code, 4);
        const auto& w = dir.widthCodes;
        std::uint64_t optional = 0;
        for (const DccRawFrame& f : dir.frames) {
            out.Put(f.variable0, Widths[w[0]]);
            out.Put(f.width, Widths[w[1]]);
            out.Put(f.height, Widths[w[2]]);
            // Negative offsets are written as the low bits of their two's complement form, so the
            // width must leave room for the sign.
            out.Put(static_cast<std::uint32_t>(f.xoffset), Widths[w[3]]);
            out.Put(static_cast<std::uint32_t>(f.yoffset), Widths[w[4]]);
            out.Put(f.optional_data, Widths[w[5]]);
            out.Put(f.coded_bytes, Widths[w[6]]);
            out.Put(f.frame_top_down, 1);
            optional += f.optional_data;
        }
        // The alignment belongs to the optional data: with none, the next field follows at the
        // very next bit. Bytes that the frames announce but the direction lacks are written as
        // zero.
        if (optional != 0) {
            out.AlignToByte();
            for (std::uint64_t i = 0; i < optional; ++i)
                out.Put(i < dir.optionalBytes.size() ? dir.optionalBytes[i] : 0, 8);
        }
        // An override of 0 or more replaces the announced size only; the stream itself is still
        // appended whole.
        auto size = [](long long override, const BitWriter& stream) {
            return static_cast<std::uint32_t>(override >= 0 ? override : static_cast<long long>(stream.BitCount()));
        };
        if (dir.compression_flag & 2) out.Put(size(dir.equalCellsSizeOverride, dir.equalCells), 20);
        out.Put(size(dir.pixelMaskSizeOverride, dir.pixelMask), 20);
        if (dir.compression_flag & 1) {
            out.Put(static_cast<std::uint32_t>(dir.encodingType.BitCount()), 20);
            out.Put(static_cast<std::uint32_t>(dir.rawPixelCodes.BitCount()), 20);
        }
        for (bool used : dir.pixelValues) out.Put(used ? 1 : 0, 1);
        if (dir.compression_flag & 2) out.Append(dir.equalCells);
        out.Append(dir.pixelMask);
        if (dir.compression_flag & 1) {
            out.Append(dir.encodingType);
            out.Append(dir.rawPixelCodes);
        }
        // This stream has no size field of its own, so it comes last.
        out.Append(dir.displacement);
        bodies.push_back(out);
    }
    // The fixed header takes 15 bytes and each direction's offset 4, so with two directions the
    // first body starts at byte 23. Bodies are joined as whole bytes, which keeps each start on a
    // byte boundary.
    std::uint32_t offset = 15 + 4 * static_cast<std::uint32_t>(directions.size());
    for (const BitWriter& body : bodies) {
        file.Put(offset, 32);
        offset += static_cast<std::uint32_t>(body.Bytes().size());
    }
    std::vector<std::uint8_t> bytes = file.Bytes();
    for (const BitWriter& body : bodies) bytes.insert(bytes.end(), body.Bytes().begin(), body.Bytes().end());
    return bytes;
}

// Works in two passes because the displacement stream holds the colour codes of all cells in all
// frames first, and only then the pixels.
DccRawDirection EncodeDccDirection(const std::vector<DccPicture>& pictures, const DccEncodeOptions& options) {
    DccRawDirection dir;
    dir.compression_flag = (options.equalCellsStream ? 2 : 0) | (options.encodingTypeStream ? 1 : 0);
    dir.outsize_coded = 1000;

    // Pixel codes: ranks among the palette indexes used (index 0 always).
    dir.pixelValues[0] = true;
    for (const DccPicture& p : pictures)
        for (const std::string& row : p.rows)
            for (char c : row) dir.pixelValues[PaletteIndexOf(c)] = true;
    std::array<int, 256> codeOf{};
    // Used indexes 0, 5 and 9 get the codes 0, 1 and 2.
    for (int i = 0, code = 0; i < 256; ++i)
        if (dir.pixelValues[i]) codeOf[i] = code++;

    long long left = 32000, top = 32000;
    for (const DccPicture& p : pictures) {
        left = std::min<long long>(left, p.xoffset);
        // yoffset names the bottom row: a picture of 10 rows with yoffset 0 has its top at -9.
        top = std::min<long long>(top, p.yoffset - static_cast<long long>(p.rows.size()) + 1);
    }

    auto pixel = [&](const DccPicture& p, int x, int y) {
        return codeOf[PaletteIndexOf(p.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])];
    };
    // Places in the direction's grid of 4 x 4 squares that an earlier cell has already filled.
    std::set<std::pair<long long, long long>> drawnSlots;
    std::vector<Cell> cells;
    int cellNumber = 0;
    for (int f = 0; f < static_cast<int>(pictures.size()); ++f) {
        const DccPicture& p = pictures[static_cast<std::size_t>(f)];
        const int width = p.rows.empty() ? 0 : static_cast<int>(p.rows[0].size());
        const int height = static_cast<int>(p.rows.size());
        dir.frames.push_back({0, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), p.xoffset,
                              p.yoffset, 0, static_cast<std::uint32_t>(100 + f), 0});
        const int x0 = static_cast<int>(p.xoffset - left);
        const int y0 = static_cast<int>(p.yoffset - height + 1 - top);
        const std::vector<int> across = SplitRun(x0, width);
        const std::vector<int> down = SplitRun(y0, height);
        for (int row = 0, y = 0; row < static_cast<int>(down.size()); y += down[static_cast<std::size_t>(row)], ++row) {
            for (int column = 0, x = 0; column < static_cast<int>(across.size());
                 x += across[static_cast<std::size_t>(column)], ++column) {
                Cell cell{f, column, row, x, y, across[static_cast<std::size_t>(column)],
                          down[static_cast<std::size_t>(row)]};
                // As the first cell of a run ends on a grid line, each later cell lies one slot
                // further. With x0 = 3 the columns 0, 1, 2 fall into slots 0, 1, 2. A last cell of
                // 5 still counts for one slot.
                const std::pair<long long, long long> slot{x0 / 4 + column, y0 / 4 + row};
                const bool hasPrev = drawnSlots.count(slot) != 0;
                // A slot drawn for the first time has nothing to repeat or keep, so neither an
                // equal bit nor a mask is written for it.
                if (hasPrev) {
                    cell.equal = p.equalCells.count({column, row}) != 0;
                    if (options.equalCellsStream) dir.equalCells.Put(cell.equal ? 1 : 0, 1);
                    if (cell.equal) {
                        cells.push_back(cell);
                        continue;
                    }
                    // All four bits set: the cell's codes are sent anew and none is kept from the
                    // earlier cell.
                    if (!options.omitPixelMask) dir.pixelMask.Put(15, 4);
                }
                drawnSlots.insert(slot);
                std::vector<int> values;
                bool hasZero = false;
                for (int yy = 0; yy < cell.height; ++yy)
                    for (int xx = 0; xx < cell.width; ++xx) {
                        const int code = pixel(p, x + xx, y + yy);
                        if (code == 0) hasZero = true;
                        else if (std::find(values.begin(), values.end(), code) == values.end()) values.push_back(code);
                    }
                std::sort(values.begin(), values.end());
                // A cell holds four codes and zero needs one of them if it occurs, so four other
                // colours fit only without it.
                if (values.size() > 4 || (values.size() == 4 && hasZero)) {
                    ReportDccBuilderFailure("frame " + std::to_string(f) + " cell (" + std::to_string(column) + ", " +
                                            std::to_string(row) + ") has too many colours");
                }
                const bool raw = options.encodingTypeStream &&
                                 (options.raw == RawCodes::Always ||
                                  (options.raw == RawCodes::Alternate && cellNumber % 2 == 1));
                // Equal cells never get here, so alternating counts coded cells only.
                ++cellNumber;
                if (options.encodingTypeStream) dir.encodingType.Put(raw ? 1 : 0, 1);
                int previous = 0;
                for (int v : values) {
                    if (raw) {
                        dir.rawPixelCodes.Put(static_cast<std::uint32_t>(v), 8);
                    } else {
                        int step = v - previous;
                        // A step of 15 says that more is to be added: 20 is written as 15, 5 and
                        // 15 as 15, 0. The values are sorted and distinct, so no whole step is 0,
                        // which leaves a lone 0 free as the end mark.
                        for (; step >= 15; step -= 15) dir.displacement.Put(15, 4);
                        dir.displacement.Put(static_cast<std::uint32_t>(step), 4);
                    }
                    previous = v;
                }
                // Four values need no end mark. With no values `previous` is still 0, so a single
                // 0 is written in either form.
                if (values.size() < 4) {
                    // Repeating the last value ends the collection.
                    if (raw) dir.rawPixelCodes.Put(static_cast<std::uint32_t>(previous), 8);
                    else dir.displacement.Put(0, 4);
                }
                const int k = static_cast<int>(values.size());
                // Reversed and padded: the values 2, 5, 9 become the codes 9, 5, 2, 0.
                for (int j = 0; j < 4; ++j) cell.codes[static_cast<std::size_t>(j)] = j < k ? values[static_cast<std::size_t>(k - 1 - j)] : 0;
                cells.push_back(cell);
            }
        }
    }
    // The pixels: an index into the cell's four codes per pixel.
    for (const Cell& cell : cells) {
        if (cell.equal) continue;
        // n is the first place where two neighbours are equal, which is where the zero padding
        // starts. Codes 9, 0, 0, 0 give n = 1 and one bit per pixel; 9, 5, 0, 0 give n = 2 and two
        // bits; 9, 5, 2, 0 have no equal pair and keep n = 3.
        int n = 3;
        for (int j = 0; j < 3; ++j)
            if (cell.codes[static_cast<std::size_t>(j)] == cell.codes[static_cast<std::size_t>(j) + 1]) {
                n = j;
                break;
            }
        const int bits = n == 0 ? 0 : n == 1 ? 1 : 2;
        const DccPicture& p = pictures[static_cast<std::size_t>(cell.frame)];
        for (int yy = 0; yy < cell.height; ++yy)
            for (int xx = 0; xx < cell.width; ++xx) {
                const int code = pixel(p, cell.x + xx, cell.y + yy);
                // Only a cell whose codes are all zero takes no bits, so every pixel in it has to
                // be code 0.
                if (bits == 0) {
                    if (code != 0)
                        ReportDccBuilderFailure("a cell of frame " + std::to_string(cell.frame) +
                                                " cannot hold its colours");
                    continue;
                }
                int index = -1;
                // The first match is taken, so among several zeros the lowest index is written: 2
                // for code 0 in 9, 5, 0, 0.
                for (int j = 0; j < (1 << bits) && index < 0; ++j)
                    if (cell.codes[static_cast<std::size_t>(j)] == code) index = j;
                if (index < 0)
                    ReportDccBuilderFailure("a cell of frame " + std::to_string(cell.frame) + " cannot hold its colours");
                dir.displacement.Put(static_cast<std::uint32_t>(index), bits);
            }
    }
    if (options.omitPixelMask) dir.pixelMask = BitWriter();
    return dir;
}

std::vector<std::uint8_t> BuildDcc(const std::vector<std::vector<DccPicture>>& directions,
                                   const DccEncodeOptions& options) {
    std::vector<DccRawDirection> raw;
    for (const auto& frames : directions) raw.push_back(EncodeDccDirection(frames, options));
    return LayOutDcc(raw);
}

}  // namespace kq::test
