/*
 * Turns the frames of each direction into a DCC file whose size tries to be minimal. EncodeDcc
 * checks the input, computes the box around each direction's frames and renumbers the pixel values
 * in use as dense codes. ReduceCells must then bring each cell down to four codes before
 * EncodeCells runs, because ChooseCodes can only describe that many. EncodeCells simulates the
 * decoder, carrying a plane of pixels and a grid of last-drawn cells from frame to frame, and is
 * run once for each flag combination so that the smallest result is kept. The streams are joined
 * behind a bit-packed header per direction, and the finished bodies are laid out behind the file
 * header and its offsets.
 */
#include "sprites/dcc_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "sprites/dc6_writer.h"
#include "sprites/dcc_file.h"

namespace kq {

namespace {

// Least significant bit first, as the decoder reads.
class BitSink {
public:
    // Writes the low `width` bits of value; higher bits are ignored, so a negative number cast to
    // unsigned comes out in two's complement. A width of 0 writes nothing. Each new byte starts as
    // zero, so bits past the end of the sink stay zero until they are written.
    void Put(std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i, ++bits_) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1u) bytes_.back() |= static_cast<std::uint8_t>(1u << (bits_ % 8));
        }
    }
    void Append(const BitSink& other) {
        // On a byte boundary the bytes can be copied whole. The unused high bits of the last one
        // are zero, so later writes can still OR into them: 16 bits plus 5 gives 21, and the next
        // bit lands in bit 5 of the third byte.
        if (bits_ % 8 == 0) {
            bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
            bits_ += other.bits_;
            return;
        }
        // Off a byte boundary each bit has to shift. Whole bytes go through Put, then the tail
        // goes one bit at a time so that the padding of the last byte is not counted as data.
        std::uint64_t i = 0;
        for (; i + 8 <= other.bits_; i += 8) Put(other.bytes_[i / 8], 8);
        for (; i < other.bits_; ++i) Put((other.bytes_[i / 8] >> (i % 8)) & 1u, 1);
    }
    std::uint64_t Bits() const { return bits_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t bits_ = 0;
};

// The largest number a 20-bit size field can hold; sizes are counted in bits, not bytes.
constexpr std::uint32_t StreamSizeLimit = (1u << 20) - 1;
// Caps the box area at 67,108,864 pixels, since EncodeCells allocates one byte for each of them.
constexpr std::uint64_t PlaneLimit = std::uint64_t{1} << 26;

// The smallest width code whose width holds every value.
int UnsignedWidthCode(std::uint32_t largest) {
    // A width of w holds 0 to 2^w - 1, so 255 fits 8 bits and 256 does not; a width of 0 holds
    // only 0. The shift is done in 64 bits, and 32 is accepted outright because it holds the whole
    // input type.
    for (int code = 0; code < 16; ++code)
        if (BitWidthTable[code] == 32 || largest < (std::uint64_t{1} << BitWidthTable[code])) return code;
    return 15;
}

// The same search for two's complement fields, where both ends of the range must fit. A width of 4
// holds -8 to 7 and a width of 1 holds -1 to 0; a width of 0 holds only 0 and is handled apart
// because w - 1 would be a negative shift.
int SignedWidthCode(std::int32_t lowest, std::int32_t highest) {
    for (int code = 0; code < 16; ++code) {
        const int w = BitWidthTable[code];
        if (w == 32) return code;
        const std::int64_t low = w == 0 ? 0 : -(std::int64_t{1} << (w - 1));
        const std::int64_t high = w == 0 ? 0 : (std::int64_t{1} << (w - 1)) - 1;
        if (lowest >= low && highest <= high) return code;
    }
    return 15;
}

// A frame with its pixels as codes and its place in the direction box.
struct CodedFrame {
    // Points into the frame list EncodeDcc works on, which must outlive this and not be
    // reallocated.
    const DccEncoderFrame* source = nullptr;
    // The top left corner relative to the box, not the frame's own offsets.
    int x0 = 0, y0 = 0;
    // How the frame's columns and rows split into cells; ReduceCells and EncodeCells must walk the
    // same split, or a cell could again hold more than four codes.
    CellSpan across, down;
    std::vector<std::uint8_t> codes;  // height rows of width
};

struct Direction {
    DccBox box;
    int width = 0, height = 0;  // of the box
    // Pixel values that occur in the direction's frames, with 0 always set.
    std::array<bool, 256> used{};
    std::vector<CodedFrame> frames;
};

// What was last drawn at one grid position: the four codes, and the rectangle in box coordinates.
// It survives from one frame to the next, and `drawn` is false until the first cell lands there.
struct Slot {
    std::array<std::uint8_t, 4> codes{};
    int x = 0, y = 0, width = 0, height = 0;
    bool drawn = false;
};

struct Streams {
    BitSink equal, mask, type, raw, values, pixels;
    // The size in bits of what depends on the flags: the streams themselves plus 20 for each size
    // field that would be written. The rest of the direction header is the same for the four flag
    // combinations, so it can be left out of the comparison.
    std::uint64_t Total(int flags) const {
        return ((flags & 2) ? equal.Bits() + 20 : 0) + mask.Bits() + 20 +
               ((flags & 1) ? type.Bits() + raw.Bits() + 40 : 0) + values.Bits() + pixels.Bits();
    }
};

// The entries a cell's pixels can name with these codes: none (every pixel
// is code 0), two or four.
int BitsFor(const std::array<std::uint8_t, 4>& codes) {
    // The first pair of equal neighbours decides. {5,3,0,0} gives 2, {5,0,0,0} gives 1 and
    // {0,0,0,0} gives 0. Codes kept from an earlier cell need not be in order, so {7,7,3,0} also
    // gives 0, and CanName then rejects it for a cell that needs 7.
    for (int j = 0; j < 3; ++j)
        if (codes[j] == codes[j + 1]) return j == 0 ? 0 : j == 1 ? 1 : 2;
    return 2;
}

// With one bit only the first two entries can be reached, with two bits all four.
bool CanName(const std::array<std::uint8_t, 4>& codes, int bits, std::uint8_t code) {
    if (bits == 0) return code == 0;
    for (int j = 0; j < (1 << bits); ++j)
        if (codes[j] == code) return true;
    return false;
}

// The cost of ascending values written as differences in 4-bit steps, where a step of 15 means
// that more follows. A difference of 40 is 15, 15, 10, thus 12 bits; a difference of 15 is 15, 0,
// thus 8 bits. The loop in EncodeCells must write exactly this many.
int DisplacementBits(const std::vector<std::uint8_t>& values) {
    int bits = 0;
    int last = 0;
    for (std::uint8_t v : values) {
        bits += 4 * ((v - last) / 15 + 1);
        last = v;
    }
    return bits;
}

struct Choice {
    // Bit j set means entry j gets a new code; a clear bit keeps the entry from the cell drawn
    // there before.
    unsigned mask = 15;
    std::array<std::uint8_t, 4> codes{};
    std::vector<std::uint8_t> values;  // ascending
    bool raw = false;
    bool terminated = false;  // a repeat ends the collection early
    int bits = 0;
    // Starts at the maximum so that the first usable candidate replaces it.
    std::uint64_t cost = std::numeric_limits<std::uint64_t>::max();
};

// The cheapest codes for a cell that needs `needed` (distinct codes, 0
// among them when a pixel is transparent), given the codes drawn there
// before (or none).
Choice ChooseCodes(const std::vector<std::uint8_t>& needed, const Slot* prev, int pixelCount, bool typeStream) {
    // At most four distinct codes may be needed. Then mask 15 with the nonzero codes fits, so a
    // choice is found whatever was drawn before.
    Choice best;
    std::vector<std::uint8_t> nonzero;
    for (std::uint8_t c : needed)
        if (c) nonzero.push_back(c);
    std::sort(nonzero.begin(), nonzero.end());
    const std::array<std::uint8_t, 4> before = prev ? prev->codes : std::array<std::uint8_t, 4>{};
    // Without an earlier cell there is nothing to keep and no mask is written, so only the full
    // mask may be tried.
    const unsigned firstMask = prev ? 0 : 15;
    for (unsigned mask = firstMask; mask < 16; ++mask) {
        const int slots = std::popcount(mask);
        std::vector<std::uint8_t> kept;
        for (int j = 0; j < 4; ++j)
            if (!(mask & (1u << j))) kept.push_back(before[j]);
        std::vector<std::uint8_t> missing;
        for (std::uint8_t c : nonzero)
            if (std::find(kept.begin(), kept.end(), c) == kept.end()) missing.push_back(c);
        // Tries sending only the codes that are not kept, then sending all the nonzero ones. The
        // second can win by making neighbours equal. With {9,7,5,3} before and 16 pixels of code
        // 5, mask 0 costs 2 * 16 + 4 = 36 bits. Mask 2 sends 5 again for {9,5,5,3}, where one bit
        // per pixel is enough: 16 + 4 + 4 = 24 without a type stream.
        for (const std::vector<std::uint8_t>* values : {&missing, &nonzero}) {
            if (static_cast<int>(values->size()) > slots) continue;
            // The two sets are equal when nothing needed was kept, so the second pass would repeat
            // the first.
            if (values == &nonzero && nonzero == missing) continue;
            std::array<std::uint8_t, 4> codes = before;
            const int k = static_cast<int>(values->size());
            for (int j = 0, i = 0; j < 4; ++j) {
                if (!(mask & (1u << j))) continue;
                // Values travel ascending but fill the replaced entries descending: the largest
                // goes to the lowest set bit of the mask, and entries left over become 0. With
                // mask 15, the values 3 and 8 give {8,3,0,0}.
                codes[j] = i < k ? (*values)[static_cast<std::size_t>(k - 1 - i)] : 0;
                ++i;
            }
            const int bits = BitsFor(codes);
            bool ok = true;
            for (std::uint8_t c : needed) ok = ok && CanName(codes, bits, c);
            if (!ok) continue;
            // Fewer values than replaced entries need an end mark, which is a repeat of the last
            // value. The values sent are distinct and nonzero, so a repeat cannot be mistaken for
            // one of them.
            const bool terminated = k < slots;
            // Pixel bits, plus the 4-bit mask that is written only when the position was drawn
            // before.
            std::uint64_t cost = static_cast<std::uint64_t>(bits) * pixelCount + (prev ? 4 : 0);
            bool raw = false;
            if (mask != 0) {
                // The end mark is a single zero step here, or one more whole byte in the raw form
                // below.
                const int shifted = DisplacementBits(*values) + (terminated ? 4 : 0);
                const int rawBits = 8 * (k + (terminated ? 1 : 0));
                // Raw bytes pay off for large differences: a lone code of 200 takes 14 steps, 56
                // bits, against 8 raw. The type bit is charged either way when that stream exists,
                // and a tie stays with the steps.
                raw = typeStream && rawBits < shifted;
                cost += static_cast<std::uint64_t>(raw ? rawBits : shifted) + (typeStream ? 1 : 0);
            }
            // On a tie the earlier candidate stays, so the result is the same on each run.
            if (cost < best.cost) {
                best = {mask, codes, *values, raw, terminated, bits, cost};
            }
        }
    }
    return best;
}

// Every cell of every frame in the decoder's order, written into the
// streams the flags keep; the plane and the grid follow what the decoder
// will do.
void EncodeCells(const Direction& dir, int flags, Streams& out) {
    const bool equalStream = (flags & 2) != 0;
    const bool typeStream = (flags & 1) != 0;
    // The direction's pixels as codes after the cells written so far. It is not cleared between
    // frames, and the equal-cell test reads it.
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(dir.width) * dir.height, 0);
    const int gridColumns = dir.width / 4 + 10;
    const int gridRows = dir.height / 4 + 10;
    std::vector<Slot> grid(static_cast<std::size_t>(gridColumns) * gridRows);
    std::vector<std::uint8_t> needed;
    needed.reserve(32);

    for (const CodedFrame& frame : dir.frames) {
        const int width = frame.source->width;
        int cellY = frame.y0;
        for (int cy = 0; cy < frame.down.count; ++cy) {
            const int h = frame.down.Size(cy);
            int cellX = frame.x0;
            for (int cx = 0; cx < frame.across.count; ++cx) {
                const int w = frame.across.Size(cx);
                // Positions count cells from the box's corner, so frames with different offsets
                // share entries where they overlap. The entry's rectangle may therefore differ
                // from this cell's.
                Slot& slot = grid[static_cast<std::size_t>(frame.y0 / 4 + cy) * gridColumns + frame.x0 / 4 + cx];
                const Slot* prev = slot.drawn ? &slot : nullptr;
                const int fx = cellX - frame.x0, fy = cellY - frame.y0;
                auto target = [&](int x, int y) {
                    return frame.codes[static_cast<std::size_t>(fy + y) * width + fx + x];
                };
                auto at = [&](int x, int y) -> std::uint8_t& {
                    return plane[static_cast<std::size_t>(cellY + y) * dir.width + cellX + x];
                };
                if (prev && equalStream) {
                    // A cell may be skipped only if its rectangle is unchanged and the plane
                    // already holds its pixels. The plane is compared, not the stored codes,
                    // because those say nothing about which pixel has which code.
                    bool equal = prev->x == cellX && prev->y == cellY && prev->width == w && prev->height == h;
                    for (int y = 0; y < h && equal; ++y)
                        for (int x = 0; x < w && equal; ++x) equal = at(x, y) == target(x, y);
                    out.equal.Put(equal ? 1 : 0, 1);
                    // A skipped cell writes nothing more and leaves its grid entry alone, so later
                    // cells still build on the codes of the last one drawn.
                    if (equal) {
                        cellX += w;
                        continue;
                    }
                }
                needed.clear();
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const std::uint8_t c = target(x, y);
                        if (std::find(needed.begin(), needed.end(), c) == needed.end()) needed.push_back(c);
                    }
                const Choice choice = ChooseCodes(needed, prev, w * h, typeStream);
                // Left out for a first draw, where the mask is 15 by rule.
                if (prev) out.mask.Put(choice.mask, 4);
                if (choice.mask != 0) {
                    if (typeStream) out.type.Put(choice.raw ? 1 : 0, 1);
                    int last = 0;
                    for (std::uint8_t v : choice.values) {
                        if (choice.raw) {
                            out.raw.Put(v, 8);
                        } else {
                            // The difference is sent as steps of 15 and a final step below 15.
                            // That final step is written even when it is 0, since a 15 says that
                            // another step follows.
                            int step = v - last;
                            for (; step >= 15; step -= 15) out.values.Put(15, 4);
                            out.values.Put(static_cast<std::uint32_t>(step), 4);
                        }
                        last = v;
                    }
                    // Repeats the last value, or 0 when no value was sent. It must go to the same
                    // stream as the values.
                    if (choice.terminated) {
                        if (choice.raw) out.raw.Put(static_cast<std::uint32_t>(last), 8);
                        else out.values.Put(0, 4);
                    }
                }
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const std::uint8_t c = target(x, y);
                        // With no pixel bits the whole cell is code 0 and nothing is written.
                        // Otherwise the search ends at an entry the bits can name, as ChooseCodes
                        // accepted only codes that CanName found for each needed value.
                        if (choice.bits > 0) {
                            int j = 0;
                            while (choice.codes[j] != c) ++j;
                            out.pixels.Put(static_cast<std::uint32_t>(j), choice.bits);
                        }
                        // The plane is updated even when no pixel bits were written, or a later
                        // equal-cell test would compare against stale pixels.
                        at(x, y) = c;
                    }
                // `prev` points at this same entry, so it is overwritten only after its last use.
                slot = {choice.codes, cellX, cellY, w, h, true};
                cellX += w;
            }
            cellY += h;
        }
    }
}

// Cells with more than four codes keep the four that matter most: code 0
// when the cell has transparent pixels, then the most frequent; the others
// take the nearest kept colour.
std::size_t ReduceCells(CodedFrame& frame, const std::vector<std::uint8_t>& valueOf,
                        const std::array<std::uint8_t, 768>* palette) {
    std::size_t reduced = 0;
    const int width = frame.source->width;
    int fy = 0;
    for (int cy = 0; cy < frame.down.count; ++cy) {
        const int h = frame.down.Size(cy);
        int fx = 0;
        for (int cx = 0; cx < frame.across.count; ++cx) {
            const int w = frame.across.Size(cx);
            // Counts are per code and per cell, so the same code may be kept in one cell and
            // replaced in the next.
            std::array<int, 256> count{};
            int distinct = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (count[frame.codes[static_cast<std::size_t>(fy + y) * width + fx + x]]++ == 0) ++distinct;
            if (distinct > 4) {
                ++reduced;
                std::vector<int> order;
                for (int c = 1; c < 256; ++c)
                    if (count[c]) order.push_back(c);
                // The stable sort leaves equally frequent codes in ascending order, which makes
                // the choice repeatable.
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });
                std::vector<int> keep;
                // Code 0 takes one of the four places however rare it is. With counts of 2 for
                // code 0, 6 for 5, 4 for 7, 3 for 9 and 1 for 12, the kept codes are 0, 5, 7 and
                // 9. Without a palette, 12 becomes 9.
                if (count[0]) keep.push_back(0);
                for (int c : order)
                    if (keep.size() < 4) keep.push_back(c);
                // Codes are turned back into pixel values first. With a palette this is the
                // squared distance over the three channels; without one it is just the difference
                // of the values.
                auto distance = [&](int a, int b) -> long {
                    if (!palette) return std::abs(valueOf[a] - valueOf[b]);
                    long d = 0;
                    for (int ch = 0; ch < 3; ++ch) {
                        const long e = long{(*palette)[3 * valueOf[a] + ch]} - (*palette)[3 * valueOf[b] + ch];
                        d += e * e;
                    }
                    return d;
                };
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        std::uint8_t& c = frame.codes[static_cast<std::size_t>(fy + y) * width + fx + x];
                        if (std::find(keep.begin(), keep.end(), c) != keep.end()) continue;
                        int best = -1;
                        // Code 0 is no candidate, so an opaque pixel does not turn transparent.
                        // With more than four distinct codes at least three nonzero ones are kept,
                        // so a match is found; a tie goes to the one listed first.
                        for (int k : keep)
                            if (k != 0 && (best < 0 || distance(c, k) < distance(c, best))) best = k;
                        c = static_cast<std::uint8_t>(best);
                    }
            }
            fx += w;
        }
        fy += h;
    }
    return reduced;
}

}  // namespace

Result<DccEncoding> EncodeDcc(int directions, int framesPerDirection, std::span<const DccEncoderFrame> frames,
                              const std::string& name, const std::array<std::uint8_t, 768>* palette) {
    auto fault = [&](FaultKind kind, std::string detail) { return Fault{kind, "DCC", name, std::move(detail)}; };
    if (directions < 1 || directions > DccMaxDirections)
        return fault(FaultKind::BadInput, "a DCC file holds 1 to 32 directions");
    if (framesPerDirection < 1 || framesPerDirection > DccMaxFramesPerDirection)
        return fault(FaultKind::BadInput, "a DCC direction holds 1 to 256 frames");
    if (frames.size() != static_cast<std::size_t>(directions) * framesPerDirection)
        return fault(FaultKind::BadInput, "the frames do not fill every direction");

    // A direction whose frames are all empty has no box the decoder can lay
    // cells in: its frames are written as one transparent pixel each.
    static constexpr std::uint8_t Transparent[1] = {0};
    std::vector<DccEncoderFrame> adjusted(frames.begin(), frames.end());
    for (int d = 0; d < directions; ++d) {
        const auto first = adjusted.begin() + static_cast<std::ptrdiff_t>(d) * framesPerDirection;
        if (std::all_of(first, first + framesPerDirection, [](const DccEncoderFrame& f) { return f.width == 0 || f.height == 0; }))
            for (auto f = first; f != first + framesPerDirection; ++f) *f = {1, 1, f->xoffset, f->yoffset, Transparent};
    }
    // From here on the span views the adjusted copy, so headers, box and cells agree on the
    // replaced frames.
    frames = adjusted;

    DccEncoding result;
    std::vector<BitSink> bodies;
    for (int d = 0; d < directions; ++d) {
        Direction dir;
        std::int64_t left = DccBoxStart, top = DccBoxStart, right = -DccBoxStart, bottom = -DccBoxStart;
        // Value 0 must be in the set even if no pixel has it: it is the lowest, so it becomes code
        // 0, which the cell coding treats as transparent.
        dir.used[0] = true;
        for (int f = 0; f < framesPerDirection; ++f) {
            const DccEncoderFrame& frame = frames[static_cast<std::size_t>(d) * framesPerDirection + f];
            // The negative checks come first, since the cast to an unsigned size below would turn
            // a negative side into a huge one.
            if (frame.width < 0 || frame.height < 0 || frame.width > DccMaxSide || frame.height > DccMaxSide ||
                frame.pixels.size() < static_cast<std::size_t>(frame.width) * frame.height)
                return fault(FaultKind::BadInput, "a frame's size does not fit DCC");
            left = std::min<std::int64_t>(left, frame.xoffset);
            // A frame's y offset names its bottom row: offset 10 with height 4 covers rows 7 to
            // 10. The sums are done in 64 bits so that extreme offsets cannot overflow.
            top = std::min<std::int64_t>(top, std::int64_t{frame.yoffset} - frame.height + 1);
            right = std::max<std::int64_t>(right, std::int64_t{frame.xoffset} + frame.width - 1);
            bottom = std::max<std::int64_t>(bottom, frame.yoffset);
            for (std::size_t i = 0; i < static_cast<std::size_t>(frame.width) * frame.height; ++i)
                dir.used[frame.pixels[i]] = true;
        }
        const std::int64_t boxWidth = right - left + 1, boxHeight = bottom - top + 1;
        // Checked before the narrowing casts below and before a plane of this size is allocated.
        if (boxWidth > DccMaxSide || boxHeight > DccMaxSide ||
            static_cast<std::uint64_t>(std::max<std::int64_t>(boxWidth, 0)) *
                    static_cast<std::uint64_t>(std::max<std::int64_t>(boxHeight, 0)) > PlaneLimit)
            return fault(FaultKind::Unsupported,
                         "the frames of a direction span more than a DCC direction can hold");
        dir.box = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
                   static_cast<std::int32_t>(bottom)};
        dir.width = static_cast<int>(std::max<std::int64_t>(boxWidth, 0));
        dir.height = static_cast<int>(std::max<std::int64_t>(boxHeight, 0));
        // Numbers the used values in ascending order. If 0, 17 and 40 occur, 40 becomes code 2 and
        // valueOf is {0, 17, 40}. The 256 used-bits in the header carry the same order, so a
        // reader can rebuild the table from them.
        std::array<std::uint8_t, 256> codeOf{};
        std::vector<std::uint8_t> valueOf;
        for (int i = 0; i < 256; ++i)
            if (dir.used[i]) {
                codeOf[i] = static_cast<std::uint8_t>(valueOf.size());
                valueOf.push_back(static_cast<std::uint8_t>(i));
            }
        for (int f = 0; f < framesPerDirection; ++f) {
            const DccEncoderFrame& frame = frames[static_cast<std::size_t>(d) * framesPerDirection + f];
            CodedFrame coded;
            coded.source = &frame;
            coded.x0 = static_cast<int>(frame.xoffset - left);
            coded.y0 = static_cast<int>(std::int64_t{frame.yoffset} - frame.height + 1 - top);
            coded.across = CellCount(coded.x0, frame.width);
            coded.down = CellCount(coded.y0, frame.height);
            coded.codes.resize(static_cast<std::size_t>(frame.width) * frame.height);
            for (std::size_t i = 0; i < coded.codes.size(); ++i) coded.codes[i] = codeOf[frame.pixels[i]];
            result.reducedCells += ReduceCells(coded, valueOf, palette);
            dir.frames.push_back(std::move(coded));
        }

        // The streams each way; the smallest direction wins.
        int bestFlags = 0;
        Streams best;
        std::uint64_t bestBits = std::numeric_limits<std::uint64_t>::max();
        // Bit 1 of the flags keeps the equal-cell stream and bit 0 the type and raw streams. Each
        // try starts from an empty plane and grid, and a tie goes to the lower flags.
        for (int flags = 0; flags < 4; ++flags) {
            Streams streams;
            EncodeCells(dir, flags, streams);
            const std::uint64_t bits = streams.Total(flags);
            if (bits < bestBits) {
                bestBits = bits;
                bestFlags = flags;
                best = std::move(streams);
            }
        }
        // Only these four have a size field; values and pixels are written without one and are not
        // bound by it.
        if (best.equal.Bits() > StreamSizeLimit || best.mask.Bits() > StreamSizeLimit ||
            best.type.Bits() > StreamSizeLimit || best.raw.Bits() > StreamSizeLimit)
            return fault(FaultKind::Unsupported, "a direction's cells need longer streams than DCC can say");

        // Frame headers: the DC6 length of each frame's rows goes in coded_bytes,
        // so a conversion to DC6 writes the length our DC6 writer writes.
        std::vector<std::uint32_t> rowBytes;
        std::uint64_t dc6Rows = 0;
        std::uint32_t widest = 0, highest = 0, largestCoded = 0;
        std::int32_t lowX = 0, highX = 0, lowY = 0, highY = 0;
        for (int f = 0; f < framesPerDirection; ++f) {
            const DccEncoderFrame& frame = frames[static_cast<std::size_t>(d) * framesPerDirection + f];
            // The frame as the decoder gives it back: the reduced codes.
            const CodedFrame& coded = dir.frames[static_cast<std::size_t>(f)];
            std::vector<std::uint8_t> indexes(coded.codes.size());
            for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = valueOf[coded.codes[i]];
            const std::size_t rows = Dc6RowsSize(Dc6Pixels{indexes, frame.width, frame.height});
            // Clamped to fit the header field, while the sum below takes the full length.
            rowBytes.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(rows, UINT32_MAX)));
            dc6Rows += rows;
            widest = std::max(widest, static_cast<std::uint32_t>(frame.width));
            highest = std::max(highest, static_cast<std::uint32_t>(frame.height));
            largestCoded = std::max(largestCoded, rowBytes.back());
            lowX = f == 0 ? frame.xoffset : std::min(lowX, frame.xoffset);
            highX = f == 0 ? frame.xoffset : std::max(highX, frame.xoffset);
            lowY = f == 0 ? frame.yoffset : std::min(lowY, frame.yoffset);
            highY = f == 0 ? frame.yoffset : std::max(highY, frame.yoffset);
        }
        // Width codes in the order of the frame header fields. The first and sixth stay 0, and the
        // loop below writes no bits for them; the others must cover the largest value over the
        // direction's frames, as each field has one width for all of them.
        const std::array<int, 7> widthCodes{0,
                                            UnsignedWidthCode(widest),
                                            UnsignedWidthCode(highest),
                                            SignedWidthCode(lowX, highX),
                                            SignedWidthCode(lowY, highY),
                                            0,
                                            UnsignedWidthCode(largestCoded)};
        BitSink body;
        const std::uint64_t outsize = 35ull * framesPerDirection + dc6Rows;
        body.Put(static_cast<std::uint32_t>(std::min<std::uint64_t>(outsize, UINT32_MAX)), 32);
        body.Put(static_cast<std::uint32_t>(bestFlags), 2);
        for (int code : widthCodes) body.Put(static_cast<std::uint32_t>(code), 4);
        for (int f = 0; f < framesPerDirection; ++f) {
            const DccEncoderFrame& frame = frames[static_cast<std::size_t>(d) * framesPerDirection + f];
            body.Put(static_cast<std::uint32_t>(frame.width), BitWidthTable[widthCodes[1]]);
            body.Put(static_cast<std::uint32_t>(frame.height), BitWidthTable[widthCodes[2]]);
            // Offsets may be negative; Put keeps the low bits, so -3 in a 4-bit field is written
            // as 1101.
            body.Put(static_cast<std::uint32_t>(frame.xoffset), BitWidthTable[widthCodes[3]]);
            body.Put(static_cast<std::uint32_t>(frame.yoffset), BitWidthTable[widthCodes[4]]);
            body.Put(rowBytes[static_cast<std::size_t>(f)], BitWidthTable[widthCodes[6]]);
            body.Put(0, 1);  // frame_top_down
        }
        // The sizes come in the same order as their streams further down, and both are left out
        // under the same flags. Changing one side alone would shift what follows.
        if (bestFlags & 2) body.Put(static_cast<std::uint32_t>(best.equal.Bits()), 20);
        body.Put(static_cast<std::uint32_t>(best.mask.Bits()), 20);
        if (bestFlags & 1) {
            body.Put(static_cast<std::uint32_t>(best.type.Bits()), 20);
            body.Put(static_cast<std::uint32_t>(best.raw.Bits()), 20);
        }
        for (int i = 0; i < 256; ++i) body.Put(dir.used[i] ? 1 : 0, 1);
        if (bestFlags & 2) body.Append(best.equal);
        body.Append(best.mask);
        if (bestFlags & 1) {
            body.Append(best.type);
            body.Append(best.raw);
        }
        // The streams without a size come last, with the values of the whole direction ahead of
        // its pixels.
        body.Append(best.values);
        body.Append(best.pixels);
        bodies.push_back(std::move(body));
    }

    // File header, the direction offsets, the directions; a direction whose
    // box is large for its bytes is padded so a reader that weighs the two
    // still takes it.
    std::vector<std::uint8_t>& bytes = result.bytes;
    // 15 bytes of fixed fields (three single bytes and three 32-bit numbers), then a 32-bit offset
    // for each direction. Two directions make 23, which is also the first offset.
    const std::size_t headerSize = 15 + 4 * static_cast<std::size_t>(directions);
    std::vector<std::size_t> sizes;
    std::size_t total = headerSize;
    for (int d = 0; d < directions; ++d) {
        std::size_t size = bodies[static_cast<std::size_t>(d)].Bytes().size();
        std::int64_t area = 0;
        {
            // Builds the box again by the formulas used for encoding, as the Direction that held
            // it ended with its loop turn.
            std::int64_t left = DccBoxStart, top = DccBoxStart, right = -DccBoxStart, bottom = -DccBoxStart;
            for (int f = 0; f < framesPerDirection; ++f) {
                const DccEncoderFrame& frame = frames[static_cast<std::size_t>(d) * framesPerDirection + f];
                left = std::min<std::int64_t>(left, frame.xoffset);
                top = std::min<std::int64_t>(top, std::int64_t{frame.yoffset} - frame.height + 1);
                right = std::max<std::int64_t>(right, std::int64_t{frame.xoffset} + frame.width - 1);
                bottom = std::max<std::int64_t>(bottom, frame.yoffset);
            }
            area = std::max<std::int64_t>(right - left + 1, 0) * std::max<std::int64_t>(bottom - top + 1, 0);
        }
        while (DccBoxPixels(size) < static_cast<std::uint64_t>(area)) size += 1024;
        sizes.push_back(size);
        total += size;
    }
    // The file size and the offsets are 32-bit fields, so this is settled before a byte is
    // written.
    if (total > std::numeric_limits<std::uint32_t>::max()) return fault(FaultKind::Unsupported, "it would pass 4 GB");
    bytes.reserve(total);
    // Lowest byte first, so 23 is written as 23, 0, 0, 0.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    bytes.push_back(0x74);  // file_signature
    bytes.push_back(6);     // version
    bytes.push_back(static_cast<std::uint8_t>(directions));
    put32(static_cast<std::uint32_t>(framesPerDirection));
    put32(1);  // tag
    put32(static_cast<std::uint32_t>(total));
    std::size_t offset = headerSize;
    // The offsets advance by the padded sizes, so the loop below must pad each body to exactly the
    // same size.
    for (std::size_t size : sizes) {
        put32(static_cast<std::uint32_t>(offset));
        offset += size;
    }
    for (int d = 0; d < directions; ++d) {
        const std::vector<std::uint8_t>& body = bodies[static_cast<std::size_t>(d)].Bytes();
        bytes.insert(bytes.end(), body.begin(), body.end());
        // Fills up to the padded size with zeros; a body that was not padded gains nothing.
        bytes.resize(bytes.size() + sizes[static_cast<std::size_t>(d)] - body.size(), 0);
    }
    return result;
}

}  // namespace kq
