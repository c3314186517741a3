// Frozen: the DCC decoder as it stood before its decoding was split into
// steps and sped up, kept unchanged (in kq::frozen) as the anchor that
// bench/dcc_decode_bench measures today's decoder against in the same run.
// Decoding one DCC direction: two passes over the frames' cells (codes, then
// pixels) into a plane of pixel codes the size of the direction box, each
// frame cut out of it, and the frames coded as an in-memory DC6 file.
#include <algorithm>
#include <array>
#include <deque>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/message_box.h"
#include "sprites/dc6_writer.h"
#include "bench/frozen_dcc/dcc_bit_reader.h"
#include "bench/frozen_dcc/dcc_file.h"

namespace kq::frozen {

namespace {

// One flag bit for each possible byte value, not a count of bits per pixel.
constexpr int PixelValueBits = 256;
// A 20-bit size field limits a sized stream to 1,048,575 bits.
constexpr int StreamSizeBits = 20;

// The first pass fills the codes and the second the position and size. A cell skipped as equal in
// the first pass keeps zero codes, but still gets its place in the second.
struct CellEntry {
    std::array<std::uint8_t, 4> codes{};
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Text past 255 characters is cut off by snprintf, which still ends it with a null.
std::string Format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Where a frame lies in the direction box, and its cells.
struct FrameLayout {
    // x0 and y0 must stay declared before across and down: members are initialised in declaration
    // order, and the cell counts are worked out from them. yoffset names the frame's bottom row,
    // so yoffset 9, height 10 and box.top 0 give y0 = 9 - 10 + 1 - 0 = 0.
    int x0 = 0;
    int y0 = 0;
    CellSpan across;
    CellSpan down;

    FrameLayout(const DccFrameRecord& frame, const DccBox& box)
        : x0(frame.xoffset - box.left),
          y0(static_cast<int>(static_cast<std::int64_t>(frame.yoffset) - frame.height + 1 - box.top)),
          across(CellCount(x0, static_cast<int>(frame.width))),
          down(CellCount(y0, static_cast<int>(frame.height))) {}
    std::uint64_t Cells() const { return static_cast<std::uint64_t>(across.count) * down.count; }
};

// The working plane of pixel codes the size of the direction box, and the
// cell grid (one slot per 4 x 4 pixels: the last cell entry drawn there), in
// tiles of 64 x 64 pixels made when first touched. Memory and clearing follow
// the area the frames' cells cover, not the box, which may be mostly empty.
// Codes outside the plane read 0 and writes there are dropped.
class TiledPlane {
public:
    static constexpr int Shift = 6;
    static constexpr int Side = 1 << Shift;
    // A tile of 64 pixels a side has 16 slots a side, one per 4 pixels.
    static constexpr int SlotSide = Side / 4;

    // Sizes are rounded up to whole tiles: a width of 65 gives (65 + 63) >> 6 = 2 tiles across. An
    // index of -1 marks a tile not made yet.
    TiledPlane(int width, int height)
        : width_(std::max(width, 0)), height_(std::max(height, 0)), across_((width_ + Side - 1) >> Shift),
          down_((height_ + Side - 1) >> Shift),
          index_(static_cast<std::size_t>(across_) * static_cast<std::size_t>(down_), -1) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The slot of grid column and row; null outside the plane's grid.
    std::int32_t* Slot(int column, int row) {
        // The limit is the grid of whole tiles, not the plane's exact width: a plane 65 wide has 2
        // x 16 = 32 slot columns.
        if (column < 0 || row < 0 || column >= (across_ << (Shift - 2)) || row >= (down_ << (Shift - 2)))
            return nullptr;
        // Asking for a slot makes its tile. Column 17, row 3 falls in tile (1, 0), at slot 3 * 16
        // + 1 = 49.
        Tile& tile = Touch(column >> (Shift - 2), row >> (Shift - 2));
        return &tile.slots[(row & (SlotSide - 1)) * SlotSide + (column & (SlotSide - 1))];
    }
    // Every slot empty again; the codes stay.
    void ClearSlots() {
        // Tiles not made yet need no clearing, because a new tile starts with its slots at -1.
        for (Tile& tile : tiles_) tile.slots.fill(-1);
    }

    // The codes of a rectangle inside the plane as rows of `stride`, or null
    // when it does not lie in one tile.
    std::uint8_t* Rows(int x, int y, int width, int height) {
        // The caller must have checked the rectangle with Inside first; only tile borders are
        // tested here. At x = 62 a width of 4 ends at 66, past 64, so the answer is null and the
        // caller goes pixel by pixel.
        if ((x & (Side - 1)) + width > Side || (y & (Side - 1)) + height > Side) return nullptr;
        return &Touch(x >> Shift, y >> Shift).codes[(y & (Side - 1)) * Side + (x & (Side - 1))];
    }
    static constexpr std::size_t RowStride = Side;

    bool Inside(int x, int y, int width, int height) const {
        // Subtracting the size from the plane's side, instead of adding it to x or y, keeps large
        // coordinates from overflowing an int.
        return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= width_ - width && y <= height_ - height;
    }

    void Put(int x, int y, std::uint8_t code) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            Touch(x >> Shift, y >> Shift).codes[(y & (Side - 1)) * Side + (x & (Side - 1))] = code;
    }
    // Reading does not make a tile: one never touched reads as 0, the same as a new tile's codes.
    std::uint8_t Get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        const std::int32_t t = index_[static_cast<std::size_t>(y >> Shift) * across_ + (x >> Shift)];
        return t < 0 ? 0 : tiles_[static_cast<std::size_t>(t)].codes[(y & (Side - 1)) * Side + (x & (Side - 1))];
    }

    // Copies `width` codes of row y from column x on (all inside the plane).
    void CopyRow(int x, int y, int width, std::uint8_t* out) const {
        const std::size_t rowBase = static_cast<std::size_t>(y >> Shift) * across_;
        const int inTile = (y & (Side - 1)) * Side;
        while (width > 0) {
            const int column = x & (Side - 1);
            // The row is cut at tile borders. From x = 60, a width of 10 takes 4 codes from column
            // 60 of one tile and then 6 from column 0 of the next.
            const int take = std::min(width, Side - column);
            const std::int32_t t = index_[rowBase + (x >> Shift)];
            if (t < 0) std::memset(out, 0, static_cast<std::size_t>(take));
            else std::memcpy(out, &tiles_[static_cast<std::size_t>(t)].codes[inTile + column], static_cast<std::size_t>(take));
            out += take;
            x += take;
            width -= take;
        }
    }

private:
    struct Tile {
        std::array<std::uint8_t, Side * Side> codes{};
        // Slots start at -1 because 0 is a valid entry number.
        std::array<std::int32_t, SlotSide * SlotSide> slots;
        Tile() { slots.fill(-1); }
    };

    // Makes the tile on first use. Its number is its position in tiles_, so tiles may only be
    // added at the end and not removed. The caller must pass a tile inside the grid, since nothing
    // is checked here.
    Tile& Touch(int tileX, int tileY) {
        std::int32_t& t = index_[static_cast<std::size_t>(tileY) * across_ + tileX];
        if (t < 0) {
            t = static_cast<std::int32_t>(tiles_.size());
            tiles_.emplace_back();
        }
        return tiles_[static_cast<std::size_t>(t)];
    }

    int width_;
    int height_;
    int across_;
    int down_;
    CountedVector<std::int32_t> index_;
    // A deque keeps tiles where they are as more are made.
    std::deque<Tile, CountingAllocator<Tile>> tiles_;
};

}  // namespace

// Decodes direction d afresh. Results of an earlier run are cleared first, then DecodeCells makes
// pixel codes and BuildDirectionDc6 turns them into a DC6 file. Both return an empty string on
// success and otherwise the text of the damage.
void DccFile::DecodeFileDirection(int d) {
    currentDirection_ = d;
    streams_ = {};
    pixelValues_.fill(0);
    frameCodes_ = {};
    frameCodeOffsets_ = {};
    directions_[d].copyFrame = -1;
    directions_[d].dc6Size = 0;
    for (std::uint32_t f = 0; f < header_.frames_per_dir; ++f) {
        DccFrameRecord& frame = frames_[d * header_.frames_per_dir + f];
        frame.copyDetected = 0;
        frame.newLength = 0;
    }
    directionDamage_[d].clear();

    std::unique_ptr<Dc6File> dc6;
    std::string damage = DecodeCells(d);
    if (damage.empty()) damage = BuildDirectionDc6(d, dc6);
    if (!damage.empty()) {
        ReportDirection(d, std::move(damage));
        // Codes may be partly filled when damage is found, so they are dropped.
        frameCodes_ = {};
        frameCodeOffsets_ = {};
        // No frames, written as no directions: what the viewers and the
        // DC6 conversion have always been given for a damaged direction.
        std::uint8_t empty[Dc6HeaderSize];
        ByteWriter out(empty);
        WriteDc6Header(out, 0, 0);
        dc6.reset(new Dc6File(std::span<const std::uint8_t>(empty), Name()));
    }
    directionDc6_[d] = std::move(dc6);
    // Set for a damaged direction too, which then has the empty DC6 as its result.
    decoded_[d] = true;
}

// Reads the stream sizes and pixel values, places the streams, then makes the two passes. It
// returns at the first damage, which can leave frameCodes_ partly written; the caller clears it.
std::string DccFile::DecodeCells(int d) {
    DccDirectionRecord& dir = directions_[d];
    const std::uint32_t frameCount = header_.frames_per_dir;
    // endOffset counts bytes and the readers count bits; widening comes before the multiplication
    // so that it cannot wrap at 32 bits.
    const std::uint64_t end = static_cast<std::uint64_t>(dir.endOffset) * 8;

    DccBitReader head(data_, dir.dataBitPosition, end);
    if (dir.optionalDataSum != 0) {
        head.AlignToByte();
        // Compared in whole bytes, before the count is multiplied by 8 for Skip.
        if (dir.optionalDataSum > head.Remaining() / 8)
            return Format("the %llu optional bytes of direction %d run past its bytes",
                          static_cast<unsigned long long>(dir.optionalDataSum), d);
        head.Skip(dir.optionalDataSum * 8);
    }
    const bool hasEqualCells = (dir.compression_flag & 2) != 0;
    const bool hasEncodingType = (dir.compression_flag & 1) != 0;
    // The size fields must be read in this order, and an absent one takes no bits. Its size then
    // keeps the value given when streams_ was reset.
    if (hasEqualCells) streams_.EqualCellsBitstreamSize = head.Bits(StreamSizeBits);
    streams_.PixelMaskBitstreamSize = head.Bits(StreamSizeBits);
    if (hasEncodingType) {
        streams_.EncodingTypeBitstreamSize = head.Bits(StreamSizeBits);
        streams_.RawPixelCodesBitstreamSize = head.Bits(StreamSizeBits);
    }
    int valueCount = 0;
    // Set bits pack their values in rising order. With bits 0, 5 and 9 set, pixelValues_ begins 0,
    // 5, 9, so pixel code 2 stands for value 9.
    for (int i = 0; i < PixelValueBits; ++i)
        if (head.Bit()) pixelValues_[valueCount++] = static_cast<std::uint8_t>(i);
    // One test covers all the header reads above, because a reader's failure sticks.
    if (!head.Ok()) return Format("the stream sizes and pixel values of direction %d run past its bytes", d);

    // The streams follow one another; the displacements run to the end.
    std::uint64_t position = head.Position();
    const std::uint64_t streamsStart = position;
    // Gives a stream the next free position and moves on by its size; false means it would end
    // past the direction. The calls below must keep the order in which the streams lie.
    auto place = [&](std::uint64_t& start, std::uint32_t size) {
        start = position;
        position += size;
        return position <= end;
    };
    if (hasEqualCells && !place(streams_.equalCellsStart, streams_.EqualCellsBitstreamSize))
        return Format("the EqualCells stream of direction %d runs past its bytes", d);
    if (!place(streams_.pixelMaskStart, streams_.PixelMaskBitstreamSize))
        return Format("the PixelMask stream of direction %d runs past its bytes", d);
    if (hasEncodingType && !place(streams_.encodingTypeStart, streams_.EncodingTypeBitstreamSize))
        return Format("the EncodingType stream of direction %d runs past its bytes", d);
    if (hasEncodingType && !place(streams_.rawPixelCodesStart, streams_.RawPixelCodesBitstreamSize))
        return Format("the RawPixelCodes stream of direction %d runs past its bytes", d);
    streams_.pixelCodeDisplacementStart = position;
    streams_.pixelCodeDisplacementEnd = end;

    // Every cell reads at least one bit in the first pass, so frames that need
    // more cells than the streams hold bits cannot be described by them.
    std::uint64_t cellCount = 0;
    // Becomes the size of frameCodes_, which holds the frames' pixels one after another.
    std::uint64_t pixelCount = 0;
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        const DccFrameRecord& frame = frames_[d * frameCount + f];
        cellCount += FrameLayout(frame, dir.box).Cells();
        pixelCount += static_cast<std::uint64_t>(frame.width) * frame.height;
    }
    // Tested before entries is allocated, so damaged frame sizes cannot ask for far more entries
    // than the data could fill.
    if (cellCount > end - streamsStart)
        return Format("the frames of direction %d need %llu cells, more than its %llu stream bits can describe", d,
                      static_cast<unsigned long long>(cellCount), static_cast<unsigned long long>(end - streamsStart));

    // Each stream has its own reader limited to its own range, so one that runs out fails instead
    // of reading its neighbour's bits.
    DccBitReader equalCells(data_, streams_.equalCellsStart, streams_.equalCellsStart + streams_.EqualCellsBitstreamSize);
    DccBitReader pixelMask(data_, streams_.pixelMaskStart, streams_.pixelMaskStart + streams_.PixelMaskBitstreamSize);
    DccBitReader encodingType(data_, streams_.encodingTypeStart,
                              streams_.encodingTypeStart + streams_.EncodingTypeBitstreamSize);
    DccBitReader rawPixelCodes(data_, streams_.rawPixelCodesStart,
                               streams_.rawPixelCodesStart + streams_.RawPixelCodesBitstreamSize);
    DccBitReader displacement(data_, streams_.pixelCodeDisplacementStart, end);
    // Names the first failed reader in stream order, or returns an empty string when none has
    // failed.
    auto streamDamage = [&]() -> std::string {
        const char* name = !equalCells.Ok()      ? "EqualCells"
                           : !pixelMask.Ok()     ? "PixelMask"
                           : !encodingType.Ok()  ? "EncodingType"
                           : !rawPixelCodes.Ok() ? "RawPixelCodes"
                           : !displacement.Ok()  ? "PixelCodeDisplacement"
                                                 : nullptr;
        return name ? Format("the %s stream of direction %d ends before its cells do", name, d) : std::string();
    };

    // Both edges belong to the box, hence the + 1: left 0 and right 9 make 10 columns.
    const int boxWidth = dir.box.right - dir.box.left + 1;
    const int boxHeight = dir.box.bottom - dir.box.top + 1;
    TiledPlane plane(boxWidth, boxHeight);
    // Indexed by k, which runs on through all the frames. Both passes must visit the cells in the
    // same order so that k means the same cell. The vector is not resized, so pointers into it
    // stay valid.
    CountedVector<CellEntry> entries(static_cast<std::size_t>(cellCount));

    // First pass: the codes of every cell.
    bool nullMaskShown = false;
    std::size_t k = 0;
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        const FrameLayout layout(frames_[d * frameCount + f], dir.box);
        for (int cy = 0; cy < layout.down.count; ++cy) {
            for (int cx = 0; cx < layout.across.count; ++cx, ++k) {
                std::int32_t* slot = plane.Slot(layout.x0 / 4 + cx, layout.y0 / 4 + cy);
                // Returning here also covers the second pass, which visits the same slots and
                // dereferences them without a test.
                if (!slot) return Format("a cell of frame %u of direction %d lies outside its box", f, d);
                CellEntry& entry = entries[k];
                const CellEntry* prev = *slot >= 0 ? &entries[static_cast<std::size_t>(*slot)] : nullptr;
                // The first cell at a slot has nothing to inherit from, so all four codes are
                // read.
                unsigned mask = 15;
                if (prev) {
                    // An equal cell leaves the slot on the older entry, so later frames go on
                    // comparing with that one. A failed read gives false and is caught by the
                    // check at the end of the cell.
                    if (hasEqualCells && equalCells.Bit()) {
                        if (!equalCells.Ok()) return streamDamage();
                        continue;
                    }
                    if (streams_.PixelMaskBitstreamSize == 0) {
                        // Said once per decoding rather than for every cell.
                        if (!nullMaskShown) ShowMessage("Null PixelMaskSize", "Notice");
                        nullMaskShown = true;
                    } else {
                        mask = pixelMask.Bits(4);
                    }
                }
                std::uint32_t collected = 0;
                if (mask != 0) {
                    const bool raw = hasEncodingType && encodingType.Bit();
                    std::uint32_t value = 0;
                    std::uint32_t last = 0;
                    for (int j = 0; j < 4; ++j) {
                        // Here the mask only sets how many codes may be read; which position gets
                        // which code is settled in the loop further down.
                        if (!(mask & (1u << j))) continue;
                        if (raw) {
                            value = rawPixelCodes.Bits(8);
                        } else {
                            std::uint32_t step = 0;
                            // A step of 15 means that more follows: steps 15 and 3 add 18. Testing
                            // Ok ends the loop when the stream runs out.
                            do {
                                step = displacement.Bits(4);
                                value += step;
                            } while (step == 15 && displacement.Ok());
                        }
                        // A repeated value ends the list early. As last starts at 0, a first value
                        // of 0 means no codes at all.
                        if (value == last) break;
                        last = value;
                        // Earlier values move up a byte, leaving the newest lowest. Reading 18 and
                        // then 20 gives 18 * 256 + 20 = 4628.
                        collected = collected * 256 + value;
                    }
                }
                // Codes are handed out last read first. With mask 15, the 4628 from above becomes
                // codes 20, 18, 0, 0. With mask 5, positions 0 and 2 get 20 and 18, while 1 and 3
                // keep the previous cell's codes.
                for (int j = 0; j < 4; ++j) {
                    if (mask & (1u << j)) {
                        entry.codes[j] = static_cast<std::uint8_t>(collected);
                        collected >>= 8;
                    } else {
                        entry.codes[j] = prev ? prev->codes[j] : 0;
                    }
                }
                *slot = static_cast<std::int32_t>(k);
                // Failed reads return 0, so testing after the cell stops such zeros from being
                // inherited by later cells.
                if (std::string damage = streamDamage(); !damage.empty()) return damage;
            }
        }
    }

    // Second pass: the pixels, into the working plane shared by all frames.
    plane.ClearSlots();
    // The equal-cell bits are read a second time, from the start. The displacement reader is not
    // restarted: the pixel bits follow directly after the codes read in the first pass.
    equalCells.Restart();
    frameCodes_.assign(static_cast<std::size_t>(pixelCount), 0);
    // One offset more than there are frames, so frame f covers the codes from offset f up to
    // offset f + 1.
    frameCodeOffsets_.assign(frameCount + 1, 0);
    std::size_t codesAt = 0;
    k = 0;
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        DccFrameRecord& frame = frames_[d * frameCount + f];
        const FrameLayout layout(frame, dir.box);
        int cellY = layout.y0;
        for (int cy = 0; cy < layout.down.count; ++cy) {
            const int cellHeight = layout.down.Size(cy);
            int cellX = layout.x0;
            for (int cx = 0; cx < layout.across.count; ++cx, ++k) {
                const int cellWidth = layout.across.Size(cx);
                CellEntry& entry = entries[k];
                entry.x = cellX;
                entry.y = cellY;
                entry.width = cellWidth;
                entry.height = cellHeight;
                // Cells can differ in size, so pixel positions are added up from the sizes and not
                // taken as 4 times the column.
                cellX += cellWidth;
                std::int32_t* slot = plane.Slot(layout.x0 / 4 + cx, layout.y0 / 4 + cy);
                const CellEntry* prev = *slot >= 0 ? &entries[static_cast<std::size_t>(*slot)] : nullptr;
                // prev is tested before the bit is read. With the slots cleared, it is null for
                // the same cells as in the first pass, so both passes use up the same bits.
                if (prev && hasEqualCells && equalCells.Bit()) {
                    if (prev->width == entry.width && prev->height == entry.height) {
                        // Same size and same place: the pixels are already in the plane.
                        if (prev->x == entry.x && prev->y == entry.y) continue;
                        frame.copyDetected = 1;
                        dir.copyFrame = static_cast<int>(f);
                        // The buffer holds 16 pixels, and this test keeps the indexes within it.
                        // Copying through it matters because source and target may overlap in the
                        // plane.
                        if (entry.width * entry.height <= 16) {
                            std::array<std::uint8_t, 16> copy{};
                            for (int y = 0; y < entry.height; ++y)
                                for (int x = 0; x < entry.width; ++x)
                                    copy[y * entry.width + x] = plane.Get(prev->x + x, prev->y + y);
                            for (int y = 0; y < entry.height; ++y)
                                for (int x = 0; x < entry.width; ++x)
                                    plane.Put(entry.x + x, entry.y + y, copy[y * entry.width + x]);
                        }
                        continue;
                    }
                    // An equal cell of another size is cleared to code 0 instead of copied. It
                    // takes over the slot, so later cells are compared with its place and size.
                    for (int y = 0; y < entry.height; ++y)
                        for (int x = 0; x < entry.width; ++x) plane.Put(entry.x + x, entry.y + y, 0);
                    *slot = static_cast<std::int32_t>(k);
                    continue;
                }
                // n becomes the position of the first code that equals its neighbour. Codes 20,
                // 18, 0, 0 give n = 2, and 7, 0, 0, 0 give n = 1; with no equal neighbours it
                // stays 3.
                int n = 3;
                for (int j = 0; j < 3; ++j) {
                    if (entry.codes[j] == entry.codes[j + 1]) {
                        n = j;
                        break;
                    }
                }
                // Bits needed to choose among the codes. Both n = 2 and n = 3 take two bits, which
                // can reach no further than codes[3].
                static constexpr int BitsPerPixel[4] = {0, 1, 2, 2};
                const int bits = BitsPerPixel[n];
                // The cell is checked against the plane once, not every pixel.
                std::uint8_t* rows = plane.Inside(entry.x, entry.y, entry.width, entry.height)
                                         ? plane.Rows(entry.x, entry.y, entry.width, entry.height)
                                         : nullptr;
                // With n = 0 there is nothing to choose: the cell is filled with code 0 and no
                // displacement bits are read.
                if (rows && n == 0) {
                    for (int y = 0; y < entry.height; ++y)
                        std::memset(rows + y * TiledPlane::RowStride, 0, static_cast<std::size_t>(entry.width));
                } else if (rows) {
                    for (int y = 0; y < entry.height; ++y, rows += TiledPlane::RowStride)
                        for (int x = 0; x < entry.width; ++x) rows[x] = entry.codes[displacement.Bits(bits)];
                } else {
                    // For cells that cross a tile border or leave the plane. The bits are read in
                    // the same row order, also for pixels that Put drops, so that the stream stays
                    // in step.
                    for (int y = 0; y < entry.height; ++y)
                        for (int x = 0; x < entry.width; ++x)
                            plane.Put(entry.x + x, entry.y + y, n == 0 ? 0 : entry.codes[displacement.Bits(bits)]);
                }
                *slot = static_cast<std::int32_t>(k);
                if (!displacement.Ok()) return streamDamage();
            }
            cellY += cellHeight;
        }
        // The frame is cut out as soon as its cells are drawn, because the next frame draws over
        // the same plane.
        frameCodeOffsets_[f] = codesAt;
        if (plane.Inside(layout.x0, layout.y0, static_cast<int>(frame.width), static_cast<int>(frame.height))) {
            for (std::uint32_t y = 0; y < frame.height; ++y, codesAt += frame.width)
                plane.CopyRow(layout.x0, layout.y0 + static_cast<int>(y), static_cast<int>(frame.width),
                              frameCodes_.data() + codesAt);
        } else {
            // A frame partly outside the plane is read pixel by pixel, and Get supplies 0 for what
            // lies outside.
            for (std::uint32_t y = 0; y < frame.height; ++y)
                for (std::uint32_t x = 0; x < frame.width; ++x)
                    frameCodes_[codesAt++] = plane.Get(layout.x0 + static_cast<int>(x), layout.y0 + static_cast<int>(y));
        }
    }
    // Closes the last frame's range; BuildDirectionDc6 reads offset f + 1 for it.
    frameCodeOffsets_[frameCount] = codesAt;
    return {};
}

// Needs pixelValues_, frameCodes_ and the offsets just as DecodeCells left them for this same
// direction. On success out holds the finished file.
std::string DccFile::BuildDirectionDc6(int d, std::unique_ptr<Dc6File>& out) {
    DccDirectionRecord& dir = directions_[d];
    const std::uint32_t frameCount = header_.frames_per_dir;
    // Palette indexes of every frame; index 0 is transparent.
    CountedVector<std::uint8_t> indexes(frameCodes_.size());
    for (std::size_t i = 0; i < frameCodes_.size(); ++i) indexes[i] = pixelValues_[frameCodes_[i]];
    // A view into indexes, not a copy, so indexes must outlive its use.
    auto pixelsOf = [&](std::uint32_t f) {
        const DccFrameRecord& frame = frames_[d * frameCount + f];
        const std::size_t begin = frameCodeOffsets_[f];
        return Dc6Pixels{std::span<const std::uint8_t>(indexes).subspan(begin, frameCodeOffsets_[f + 1] - begin),
                         static_cast<int>(frame.width), static_cast<int>(frame.height)};
    };

    // Sized from what is encoded, not from outsize_coded: each frame's rows
    // are coded once, into a buffer that grows.
    CountedVector<std::uint8_t> dc6;
    // Room for the file header and a table of one 4-byte offset per frame. The table is filled in
    // as the frames are appended.
    dc6.resize(Dc6HeaderSize + 4ull * frameCount);
    // This writer points into dc6's memory, which a later resize may move, so it must be finished
    // before the loop.
    ByteWriter head(std::span<std::uint8_t>(dc6.data(), dc6.size()));
    // A direction without frames is written as no directions, as above.
    WriteDc6Header(head, frameCount == 0 ? 0 : 1, static_cast<int>(frameCount));
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        DccFrameRecord& frame = frames_[d * frameCount + f];
        const std::size_t header = dc6.size();
        // Written as a subtraction so that the test itself cannot wrap; the offset stored next
        // must fit 32 bits.
        if (header > std::numeric_limits<std::uint32_t>::max() - Dc6FrameHeaderSize)
            return Format("direction %d would take more than 4 GB as DC6", d);
        StoreLe32(dc6.data() + Dc6HeaderSize + 4 * f, static_cast<std::uint32_t>(header));
        dc6.resize(header + Dc6FrameHeaderSize);
        // Made after the resize and used up before AppendDc6Rows grows the buffer again, for the
        // same reason as head.
        ByteWriter frameHeader(std::span<std::uint8_t>(dc6.data() + header, Dc6FrameHeaderSize));
        WriteDc6FrameHeader(frameHeader, static_cast<int>(frame.width), static_cast<int>(frame.height), frame.xoffset,
                            frame.yoffset, frame.coded_bytes);
        if (!AppendDc6Rows(dc6, pixelsOf(f))) return Format("direction %d could not be coded as DC6", d);
        // The rows may have carried the size past 32 bits, so this comes before the narrowing
        // below. It also covers the narrowing of the total after the loop.
        if (dc6.size() > std::numeric_limits<std::uint32_t>::max())
            return Format("direction %d would take more than 4 GB as DC6", d);
        // Patched in only now because it is the offset where this frame ends, which is known once
        // its rows are coded. The next frame's header starts there.
        StoreLe32(dc6.data() + header + 24, static_cast<std::uint32_t>(dc6.size()));
        // Counts the coded rows alone, without the frame header.
        frame.newLength = static_cast<std::uint32_t>(dc6.size() - header - Dc6FrameHeaderSize);
    }
    const std::size_t total = dc6.size();
    // The grown vector is copied into a block of exactly the final size, which is then handed over
    // to the Dc6File.
    MemBlock buffer = AllocBlock(total);
    if (!buffer) return Format("there is not enough memory for direction %d", d);
    std::memcpy(buffer.get(), dc6.data(), total);
    dir.dc6Size = static_cast<std::uint32_t>(total);
    out.reset(new Dc6File(std::move(buffer), static_cast<std::uint32_t>(total), Name()));
    if (!out) return Format("there is not enough memory for direction %d", d);
    return {};
}

}  // namespace kq::frozen
