// Decoding one DCC direction in four steps: placing the streams
// (dcc_streams.cpp), reading every cell's codes, drawing the cells into a
// plane the size of the direction box, and cutting each frame out of it once
// its cells are drawn; then the frames are coded as an in-memory DC6 file.
// The plane holds palette indexes, not pixel codes: a cell's four codes are
// looked up in the pixel values once, not once a pixel, and what a code
// stands for never changes within a direction.
#include <algorithm>
#include <array>
#include <deque>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/byte_reader.h"
#include "platform/fault_text.h"
#include "sprites/dc6_writer.h"
#include "sprites/dcc_bit_reader.h"
#include "sprites/dcc_file.h"
#include "sprites/dcc_streams.h"

namespace kq {

namespace {

// One cell of one frame. The first pass fills the codes and the second the rectangle, both finding
// the entry by the same running number. The codes are the up to four pixel codes the cell's pixels
// choose from.
struct CellEntry {
    std::array<std::uint8_t, 4> codes{};
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Where a frame lies in the direction box, and its cells.
struct FrameLayout {
    int x0 = 0;
    int y0 = 0;
    CellSpan across;
    CellSpan down;

    // yoffset names the frame's bottom row, so the top row is yoffset - height + 1. With yoffset
    // 0, height 10 and a box top of -9 that gives 0 - 10 + 1 + 9 = 0. The sum is made in 64 bits
    // before it is narrowed. x0 and y0 must be set before across and down, which are computed from
    // them; the members' declaration order ensures this.
    FrameLayout(const DccFrameRecord& frame, const DccBox& box)
        : x0(frame.xoffset - box.left),
          y0(static_cast<int>(static_cast<std::int64_t>(frame.yoffset) - frame.height + 1 - box.top)),
          across(CellCount(x0, static_cast<int>(frame.width))),
          down(CellCount(y0, static_cast<int>(frame.height))) {}
    std::uint64_t Cells() const { return static_cast<std::uint64_t>(across.count) * down.count; }
};

// The cell grid: one slot per 4 x 4 pixels of the direction box, holding the
// last cell entry drawn there (-1 for none): four bytes for 16 pixels of a
// box whose size its bytes bound.
class CellGrid {
public:
    CellGrid(int width, int height)
        : columns_(std::max(width, 0) / 4 + 2), rows_(std::max(height, 0) / 4 + 2),
          slots_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), -1) {}

    // `count` slots of a row from `column` on; null unless all lie in the grid.
    std::int32_t* Run(int column, int row, int count) {
        if (column < 0 || row < 0 || count < 0 || row >= rows_ || column > columns_ - count) return nullptr;
        return &slots_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
    }
    void Clear() { std::fill(slots_.begin(), slots_.end(), -1); }

private:
    int columns_;
    int rows_;
    CountedVector<std::int32_t> slots_;
};

// The working plane of palette indexes the size of the direction box, in
// tiles of 64 x 64 pixels made when first written. Memory and clearing
// follow the area the frames' cells cover, not the box, which may be mostly
// empty. Pixels outside the plane read as blank and writes there are dropped.
class TiledPlane {
public:
    static constexpr int Shift = 6;
    static constexpr int Side = 1 << Shift;

    // `blank` is what pixels hold until a cell is drawn there: code 0.
    TiledPlane(int width, int height, std::uint8_t blank)
        : blank_(blank), width_(std::max(width, 0)), height_(std::max(height, 0)), across_((width_ + Side - 1) >> Shift),
          down_((height_ + Side - 1) >> Shift),
          index_(static_cast<std::size_t>(across_) * static_cast<std::size_t>(down_), -1) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint8_t Blank() const { return blank_; }

    // The codes of a rectangle inside the plane as rows of `stride`, or null
    // when it does not lie in one tile or is empty (a plane of width or
    // height 0 has no tiles at all).
    std::uint8_t* Rows(int x, int y, int width, int height) {
        if (width <= 0 || height <= 0) return nullptr;
        if ((x & (Side - 1)) + width > Side || (y & (Side - 1)) + height > Side) return nullptr;
        return &Touch(x >> Shift, y >> Shift).codes[(y & (Side - 1)) * Side + (x & (Side - 1))];
    }
    static constexpr std::size_t RowStride = Side;

    bool Inside(int x, int y, int width, int height) const {
        // Written as x <= width_ - width so that a large x cannot overflow a sum.
        return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= width_ - width && y <= height_ - height;
    }

    void Put(int x, int y, std::uint8_t code) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            Touch(x >> Shift, y >> Shift).codes[(y & (Side - 1)) * Side + (x & (Side - 1))] = code;
    }
    std::uint8_t Get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return blank_;
        const std::int32_t t = index_[static_cast<std::size_t>(y >> Shift) * across_ + (x >> Shift)];
        return t < 0 ? blank_ : tiles_[static_cast<std::size_t>(t)].codes[(y & (Side - 1)) * Side + (x & (Side - 1))];
    }

    // Copies `width` codes of row y from column x on (all inside the plane).
    void CopyRow(int x, int y, int width, std::uint8_t* out) const {
        const std::size_t rowBase = static_cast<std::size_t>(y >> Shift) * across_;
        const int inTile = (y & (Side - 1)) * Side;
        while (width > 0) {
            const int column = x & (Side - 1);
            const int take = std::min(width, Side - column);
            const std::int32_t t = index_[rowBase + (x >> Shift)];
            if (t < 0) std::memset(out, blank_, static_cast<std::size_t>(take));
            else std::memcpy(out, &tiles_[static_cast<std::size_t>(t)].codes[inTile + column], static_cast<std::size_t>(take));
            out += take;
            x += take;
            width -= take;
        }
    }

private:
    struct Tile {
        std::array<std::uint8_t, Side * Side> codes;
    };

    Tile& Touch(int tileX, int tileY) {
        std::int32_t& t = index_[static_cast<std::size_t>(tileY) * across_ + tileX];
        if (t < 0) {
            t = static_cast<std::int32_t>(tiles_.size());
            tiles_.emplace_back().codes.fill(blank_);
        }
        return tiles_[static_cast<std::size_t>(t)];
    }

    std::uint8_t blank_;
    int width_;
    int height_;
    int across_;
    int down_;
    CountedVector<std::int32_t> index_;
    // A deque keeps tiles where they are as more are made.
    std::deque<Tile, CountingAllocator<Tile>> tiles_;
};

Fault DccDamage(std::string detail) { return Fault{FaultKind::Damaged, "DCC", {}, std::move(detail)}; }

// What the cell steps share about the direction.
struct CellSteps {
    std::span<DccFrameRecord> frames;
    DccDirectionRecord& dir;
    int d = 0;
    bool hasEqualCells = false;
    bool hasEncodingType = false;
};

// A bit reader for the cell loops: one load a read and no check on it.
// Reads past the stream's end give bits that mean nothing (0 past the
// file's bytes) and make Ok() false for good, so the loops check Ok() before
// anything they read is kept, and every loop is bounded by its cells.
class StreamBits {
public:
    StreamBits(std::span<const std::uint8_t> data, std::uint64_t start, std::uint64_t end)
        : data_(data.data()), size_(data.size()), start_(start),
          end_(std::min<std::uint64_t>(end, static_cast<std::uint64_t>(data.size()) * 8)), pos_(start) {}

    bool Ok() const { return start_ <= end_ && pos_ <= end_; }
    void Restart() { pos_ = start_; }

    // 1 to 57 bits, least significant first.
    std::uint64_t Bits(int width) {
        const std::size_t at = static_cast<std::size_t>(pos_ >> 3);
        const std::uint64_t word = at + 8 <= size_ ? LoadLe64(data_ + at) : Tail(at);
        const std::uint64_t value = (word >> (pos_ & 7)) & ((std::uint64_t{1} << width) - 1);
        pos_ += static_cast<std::uint64_t>(width);
        return value;
    }
    bool Bit() { return Bits(1) != 0; }

private:
    // The last bytes of the file, zeros after them.
    std::uint64_t Tail(std::size_t at) const {
        std::uint64_t word = 0;
        for (std::size_t i = 0; at < size_ && i < size_ - at && i < 8; ++i) word |= std::uint64_t{data_[at + i]} << (8 * i);
        return word;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::uint64_t start_;
    std::uint64_t end_;
    std::uint64_t pos_;
};

// One reader per stream, each over its own bits.
struct StreamReaders {
    StreamBits equalCells;
    StreamBits pixelMask;
    StreamBits encodingType;
    StreamBits rawPixelCodes;
    StreamBits displacement;

    StreamReaders(std::span<const std::uint8_t> data, const DccStreams& s)
        : equalCells(data, s.equalCellsStart, s.equalCellsStart + s.EqualCellsBitstreamSize),
          pixelMask(data, s.pixelMaskStart, s.pixelMaskStart + s.PixelMaskBitstreamSize),
          encodingType(data, s.encodingTypeStart, s.encodingTypeStart + s.EncodingTypeBitstreamSize),
          rawPixelCodes(data, s.rawPixelCodesStart, s.rawPixelCodesStart + s.RawPixelCodesBitstreamSize),
          displacement(data, s.pixelCodeDisplacementStart, s.pixelCodeDisplacementEnd) {}

    // The first stream that ran out, as damage; none while all are whole.
    std::optional<Fault> Exhausted(int d) const {
        const char* name = !equalCells.Ok()      ? "EqualCells"
                           : !pixelMask.Ok()     ? "PixelMask"
                           : !encodingType.Ok()  ? "EncodingType"
                           : !rawPixelCodes.Ok() ? "RawPixelCodes"
                           : !displacement.Ok()  ? "PixelCodeDisplacement"
                                                 : nullptr;
        if (!name) return std::nullopt;
        return DccDamage(FaultDetail("the %s stream of direction %d ends before its cells do", name, d));
    }
};

// Frames that need more cells than the streams hold bits cannot be described
// by them: every cell reads at least one bit in the first pass.
Result<std::uint64_t> CountCells(const CellSteps& steps, const DccStreams& streams, std::uint64_t streamsStart) {
    std::uint64_t cells = 0;
    for (const DccFrameRecord& frame : steps.frames) cells += FrameLayout(frame, steps.dir.box).Cells();
    const std::uint64_t bits = streams.pixelCodeDisplacementEnd - streamsStart;
    if (cells > bits)
        return DccDamage(FaultDetail("the frames of direction %d need %llu cells, more than its %llu stream bits can describe",
                                  steps.d, static_cast<unsigned long long>(cells), static_cast<unsigned long long>(bits)));
    return cells;
}

// Step 2: the four codes of every cell, frame after frame. A cell with an
// earlier one in its grid slot may be equal to it (nothing more is read) or
// read a mask of the codes it changes; codes are collected raw or as sums of
// displacements until one repeats. `nullPixelMask` is set when cells needed a
// mask the empty PixelMask stream could not give: they take 15.
Status ReadCellCodes(const CellSteps& steps, StreamReaders& in, bool pixelMaskEmpty, CellGrid& grid,
                     std::span<CellEntry> entries, bool& nullPixelMask) {
    std::size_t k = 0;
    for (std::size_t f = 0; f < steps.frames.size(); ++f) {
        const FrameLayout layout(steps.frames[f], steps.dir.box);
        for (int cy = 0; cy < layout.down.count; ++cy) {
            std::int32_t* const run = grid.Run(layout.x0 / 4, layout.y0 / 4 + cy, layout.across.count);
            if (!run) return DccDamage(FaultDetail("a cell of frame %zu of direction %d lies outside its box", f, steps.d));
            for (int cx = 0; cx < layout.across.count; ++cx, ++k) {
                std::int32_t* const slot = run + cx;
                CellEntry& entry = entries[k];
                const CellEntry* prev = *slot >= 0 ? &entries[static_cast<std::size_t>(*slot)] : nullptr;
                unsigned mask = 15;
                if (prev) {
                    if (steps.hasEqualCells && in.equalCells.Bit()) continue;
                    if (pixelMaskEmpty) nullPixelMask = true;
                    else mask = static_cast<unsigned>(in.pixelMask.Bits(4));
                }
                std::uint32_t collected = 0;
                if (mask != 0) {
                    const bool raw = steps.hasEncodingType && in.encodingType.Bit();
                    std::uint32_t value = 0;
                    std::uint32_t last = 0;
                    for (int j = 0; j < 4; ++j) {
                        if (!(mask & (1u << j))) continue;
                        if (raw) {
                            value = static_cast<std::uint32_t>(in.rawPixelCodes.Bits(8));
                        } else {
                            std::uint32_t step = 0;
                            do {
                                step = static_cast<std::uint32_t>(in.displacement.Bits(4));
                                value += step;
                            } while (step == 15 && in.displacement.Ok());
                        }
                        if (value == last) break;
                        last = value;
                        collected = collected * 256 + value;
                    }
                }
                // The value collected last lands in the lowest set bit.
                for (int j = 0; j < 4; ++j) {
                    if (mask & (1u << j)) {
                        entry.codes[j] = static_cast<std::uint8_t>(collected);
                        collected >>= 8;
                    } else {
                        entry.codes[j] = prev ? prev->codes[j] : 0;
                    }
                }
                *slot = static_cast<std::int32_t>(k);
                if (auto damage = in.Exhausted(steps.d)) return *damage;
            }
        }
    }
    if (auto damage = in.Exhausted(steps.d)) return *damage;
    return {};
}

// An equal cell in the second pass: the same cell as the slot's (nothing to
// draw), a copy of it elsewhere (its pixels copied, when a cell of at most
// 16), or a cell of another size (drawn with code 0, and the slot's from now).
void DrawEqualCell(const CellSteps& steps, std::size_t f, const CellEntry& prev, CellEntry& entry, TiledPlane& plane,
                   std::int32_t* slot, std::size_t k) {
    if (prev.width == entry.width && prev.height == entry.height) {
        if (prev.x == entry.x && prev.y == entry.y) return;
        steps.frames[f].copyDetected = 1;
        steps.dir.copyFrame = static_cast<int>(f);
        if (entry.width * entry.height <= 16) {
            std::array<std::uint8_t, 16> copy{};
            for (int y = 0; y < entry.height; ++y)
                for (int x = 0; x < entry.width; ++x) copy[y * entry.width + x] = plane.Get(prev.x + x, prev.y + y);
            for (int y = 0; y < entry.height; ++y)
                for (int x = 0; x < entry.width; ++x) plane.Put(entry.x + x, entry.y + y, copy[y * entry.width + x]);
        }
        return;
    }
    for (int y = 0; y < entry.height; ++y)
        for (int x = 0; x < entry.width; ++x) plane.Put(entry.x + x, entry.y + y, plane.Blank());
    *slot = static_cast<std::int32_t>(k);
}

// A cell's pixels: 0, 1 or 2 bits each (by how many distinct codes it has)
// naming one of its codes, read for the whole cell at once; a cell whose
// first two codes are equal is drawn with code 0. Drawn as palette indexes.
void DrawCodedCell(const CellEntry& entry, const std::array<std::uint8_t, 256>& values, StreamBits& displacement,
                   TiledPlane& plane) {
    int n = 3;
    for (int j = 0; j < 3; ++j) {
        if (entry.codes[j] == entry.codes[j + 1]) {
            n = j;
            break;
        }
    }
    static constexpr int BitsPerPixel[4] = {0, 1, 2, 2};
    const int bits = BitsPerPixel[n];
    // The cell is checked against the plane once, not every pixel.
    std::uint8_t* rows = plane.Inside(entry.x, entry.y, entry.width, entry.height)
                             ? plane.Rows(entry.x, entry.y, entry.width, entry.height)
                             : nullptr;
    if (n == 0) {
        if (rows)
            for (int y = 0; y < entry.height; ++y)
                std::memset(rows + y * TiledPlane::RowStride, plane.Blank(), static_cast<std::size_t>(entry.width));
        else
            for (int y = 0; y < entry.height; ++y)
                for (int x = 0; x < entry.width; ++x) plane.Put(entry.x + x, entry.y + y, plane.Blank());
        return;
    }
    const std::array<std::uint8_t, 4> c{values[entry.codes[0]], values[entry.codes[1]], values[entry.codes[2]],
                                        values[entry.codes[3]]};
    // At most 5 x 5 pixels of 2 bits: one read.
    std::uint64_t pixels = displacement.Bits(entry.width * entry.height * bits);
    const std::uint64_t pick = (1u << bits) - 1;
    if (rows && entry.width == 4) {
        // Most cells: rows of four, each stored as one word.
        for (int y = 0; y < entry.height; ++y, rows += TiledPlane::RowStride) {
            std::uint32_t row = 0;
            for (int x = 0; x < 4; ++x, pixels >>= bits) row |= std::uint32_t{c[pixels & pick]} << (8 * x);
            StoreLe32(rows, row);
        }
    } else if (rows) {
        for (int y = 0; y < entry.height; ++y, rows += TiledPlane::RowStride)
            for (int x = 0; x < entry.width; ++x, pixels >>= bits) rows[x] = c[pixels & pick];
    } else {
        for (int y = 0; y < entry.height; ++y)
            for (int x = 0; x < entry.width; ++x, pixels >>= bits) plane.Put(entry.x + x, entry.y + y, c[pixels & pick]);
    }
}

// Step 3, one frame at a time: the frame's cells drawn into the plane shared
// by all frames, in the order of step 2 (entries from `k` on), the
// EqualCells stream read again from its start for the first frame.
Status DrawFrameCells(const CellSteps& steps, std::size_t f, const std::array<std::uint8_t, 256>& values,
                      StreamReaders& in, CellGrid& grid, TiledPlane& plane, std::span<CellEntry> entries,
                      std::size_t& k) {
    const FrameLayout layout(steps.frames[f], steps.dir.box);
    int cellY = layout.y0;
    for (int cy = 0; cy < layout.down.count; ++cy) {
        const int cellHeight = layout.down.Size(cy);
        int cellX = layout.x0;
        // Step 2 found every run inside the grid.
        std::int32_t* const run = grid.Run(layout.x0 / 4, layout.y0 / 4 + cy, layout.across.count);
        for (int cx = 0; cx < layout.across.count; ++cx, ++k) {
            const int cellWidth = layout.across.Size(cx);
            CellEntry& entry = entries[k];
            entry.x = cellX;
            entry.y = cellY;
            entry.width = cellWidth;
            entry.height = cellHeight;
            cellX += cellWidth;
            std::int32_t* const slot = run + cx;
            const CellEntry* prev = *slot >= 0 ? &entries[static_cast<std::size_t>(*slot)] : nullptr;
            if (prev && steps.hasEqualCells && in.equalCells.Bit()) {
                DrawEqualCell(steps, f, *prev, entry, plane, slot, k);
                continue;
            }
            DrawCodedCell(entry, values, in.displacement, plane);
            *slot = static_cast<std::int32_t>(k);
            if (!in.displacement.Ok()) return *in.Exhausted(steps.d);
        }
        cellY += cellHeight;
    }
    return {};
}

// Step 4, after each frame's cells: the frame's rectangle of the plane, put
// after the frames before it in `pixels`; `offsets` says where each starts
// (and, last, where they end).
void CutFrame(const CellSteps& steps, const TiledPlane& plane, CountedVector<std::uint8_t>& codes,
               CountedVector<std::size_t>& offsets, std::size_t frame) {
    const DccFrameRecord& record = steps.frames[frame];
    const FrameLayout layout(record, steps.dir.box);
    std::size_t at = offsets[frame];
    if (plane.Inside(layout.x0, layout.y0, static_cast<int>(record.width), static_cast<int>(record.height))) {
        for (std::uint32_t y = 0; y < record.height; ++y, at += record.width)
            plane.CopyRow(layout.x0, layout.y0 + static_cast<int>(y), static_cast<int>(record.width), codes.data() + at);
    } else {
        for (std::uint32_t y = 0; y < record.height; ++y)
            for (std::uint32_t x = 0; x < record.width; ++x)
                codes[at++] = plane.Get(layout.x0 + static_cast<int>(x), layout.y0 + static_cast<int>(y));
    }
    offsets[frame + 1] = at;
}

}  // namespace

DccDecodeNotes DccFile::DecodeFileDirection(int d) {
    currentDirection_ = d;
    streams_ = {};
    pixelValues_.fill(0);
    framePixels_ = {};
    frameCodeOffsets_ = {};
    directions_[d].copyFrame = -1;
    directions_[d].dc6Size = 0;
    for (std::uint32_t f = 0; f < header_.frames_per_dir; ++f) {
        DccFrameRecord& frame = frames_[d * header_.frames_per_dir + f];
        frame.copyDetected = 0;
        frame.newLength = 0;
    }
    directionDamage_[d].clear();

    DccDecodeNotes notes;
    notes.decoded = true;
    std::unique_ptr<Dc6File> dc6;
    Status decoded = DecodeCells(d, notes.nullPixelMask);
    if (decoded) decoded = BuildDirectionDc6(d, dc6);
    if (!decoded) {
        Fault fault = decoded.error();
        fault.file = Name();
        ReportDirection(d, fault.detail);
        notes.fault = std::move(fault);
        framePixels_ = {};
        frameCodeOffsets_ = {};
        // No frames, written as no directions: what the viewers and the
        // DC6 conversion have always been given for a damaged direction.
        std::uint8_t empty[Dc6HeaderSize];
        ByteWriter out(empty);
        WriteDc6Header(out, 0, 0);
        dc6.reset(new Dc6File(std::span<const std::uint8_t>(empty), Name()));
    } else if (notes.nullPixelMask) {
        notes.fault = Fault{FaultKind::Damaged, "DCC", Name(),
                            FaultDetail("direction %d has no PixelMask stream though its cells need one", d),
                            FaultSeverity::Warning};
    }
    directionDc6_[d] = std::move(dc6);
    decoded_[d] = true;
    return notes;
}

Status DccFile::DecodeCells(int d, bool& nullPixelMask) {
    Result<DccStreamPlacement> placed = PlaceDccStreams(data_, directions_[d], d);
    if (!placed) return placed.error();
    streams_ = placed->streams;
    pixelValues_ = placed->pixelValues;

    const std::uint32_t frameCount = header_.frames_per_dir;
    DccDirectionRecord& dir = directions_[d];
    const CellSteps steps{std::span<DccFrameRecord>(frames_).subspan(static_cast<std::size_t>(d) * frameCount, frameCount),
                          dir, d, (dir.compression_flag & 2) != 0, (dir.compression_flag & 1) != 0};
    const std::uint64_t streamsStart =
        steps.hasEqualCells ? streams_.equalCellsStart : streams_.pixelMaskStart;
    const Result<std::uint64_t> cells = CountCells(steps, streams_, streamsStart);
    if (!cells) return cells.error();

    const int boxWidth = dir.box.right - dir.box.left + 1;
    const int boxHeight = dir.box.bottom - dir.box.top + 1;
    CellGrid grid(boxWidth, boxHeight);
    CountedVector<CellEntry> entries(static_cast<std::size_t>(*cells));
    StreamReaders in(data_, streams_);
    if (Status read = ReadCellCodes(steps, in, streams_.PixelMaskBitstreamSize == 0, grid, entries, nullPixelMask);
        !read)
        return read;

    // Each frame is cut out as the plane holds it after the frame's own cells.
    std::size_t pixels = 0;
    for (const DccFrameRecord& frame : steps.frames) pixels += static_cast<std::size_t>(frame.width) * frame.height;
    framePixels_.assign(pixels, 0);
    frameCodeOffsets_.assign(frameCount + 1, 0);
    TiledPlane plane(boxWidth, boxHeight, pixelValues_[0]);
    grid.Clear();
    in.equalCells.Restart();
    std::size_t k = 0;
    for (std::size_t f = 0; f < steps.frames.size(); ++f) {
        if (Status drawn = DrawFrameCells(steps, f, pixelValues_, in, grid, plane, entries, k); !drawn) return drawn;
        CutFrame(steps, plane, framePixels_, frameCodeOffsets_, f);
    }
    if (auto damage = in.Exhausted(d)) return *damage;
    return {};
}

Status DccFile::BuildDirectionDc6(int d, std::unique_ptr<Dc6File>& out) {
    DccDirectionRecord& dir = directions_[d];
    const std::uint32_t frameCount = header_.frames_per_dir;
    // The frames' palette indexes, as cut out of the plane; index 0 is
    // transparent.
    auto pixelsOf = [&](std::uint32_t f) {
        const DccFrameRecord& frame = frames_[d * frameCount + f];
        const std::size_t begin = frameCodeOffsets_[f];
        return Dc6Pixels{std::span<const std::uint8_t>(framePixels_).subspan(begin, frameCodeOffsets_[f + 1] - begin),
                         static_cast<int>(frame.width), static_cast<int>(frame.height)};
    };

    // Sized from what is encoded, not from outsize_coded: each frame's rows
    // are coded once, into a buffer reserved for the longest coding there can
    // be (two bytes a pixel and one a row), so it never moves as it grows.
    std::uint64_t most = Dc6HeaderSize + 4ull * frameCount;
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        const DccFrameRecord& frame = frames_[d * frameCount + f];
        most += Dc6FrameHeaderSize + std::uint64_t{frame.height} * (2ull * frame.width + 1);
    }
    CountedVector<std::uint8_t> dc6;
    if (most <= std::numeric_limits<std::uint32_t>::max()) dc6.reserve(static_cast<std::size_t>(most));
    dc6.resize(Dc6HeaderSize + 4ull * frameCount);
    ByteWriter head(std::span<std::uint8_t>(dc6.data(), dc6.size()));
    // A direction without frames is written as no directions, as above.
    WriteDc6Header(head, frameCount == 0 ? 0 : 1, static_cast<int>(frameCount));
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        DccFrameRecord& frame = frames_[d * frameCount + f];
        const std::size_t header = dc6.size();
        if (header > std::numeric_limits<std::uint32_t>::max() - Dc6FrameHeaderSize)
            return DccDamage(FaultDetail("direction %d would take more than 4 GB as DC6", d));
        StoreLe32(dc6.data() + Dc6HeaderSize + 4 * f, static_cast<std::uint32_t>(header));
        dc6.resize(header + Dc6FrameHeaderSize);
        ByteWriter frameHeader(std::span<std::uint8_t>(dc6.data() + header, Dc6FrameHeaderSize));
        WriteDc6FrameHeader(frameHeader, static_cast<int>(frame.width), static_cast<int>(frame.height), frame.xoffset,
                            frame.yoffset, frame.coded_bytes);
        if (!AppendDc6Rows(dc6, pixelsOf(f))) return DccDamage(FaultDetail("direction %d could not be coded as DC6", d));
        if (dc6.size() > std::numeric_limits<std::uint32_t>::max())
            return DccDamage(FaultDetail("direction %d would take more than 4 GB as DC6", d));
        StoreLe32(dc6.data() + header + 24, static_cast<std::uint32_t>(dc6.size()));
        frame.newLength = static_cast<std::uint32_t>(dc6.size() - header - Dc6FrameHeaderSize);
    }
    const std::size_t total = dc6.size();
    MemBlock buffer = AllocBlock(total);
    if (!buffer) return DccDamage(FaultDetail("there is not enough memory for direction %d", d));
    std::memcpy(buffer.get(), dc6.data(), total);
    dir.dc6Size = static_cast<std::uint32_t>(total);
    out.reset(new Dc6File(std::move(buffer), static_cast<std::uint32_t>(total), Name()));
    if (!out) return DccDamage(FaultDetail("there is not enough memory for direction %d", d));
    return {};
}

}  // namespace kq
