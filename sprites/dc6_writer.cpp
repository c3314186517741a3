/*
 * Turns rows of palette indexes into DC6 run-length codes and wraps them in file and frame
 * headers. Output goes through a bounded writer whose first failure sticks, so a caller can make
 * many writes and test Ok() once at the end. The row coder is a template run over either a byte
 * counter or that writer, so a size can be measured before anything is written. AppendDc6Rows
 * takes a second path: it grows a vector to the worst case, codes with raw pointers and trims the
 * rest. BuildDc6File joins the pieces, patching offsets once they are known.
 */
#include "sprites/dc6_writer.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/byte_reader.h"

namespace kq {

bool ByteWriter::U8(std::uint8_t value) {
    if (!ok_ || Remaining() < 1) return Fail();
    bytes_[pos_++] = value;
    return true;
}

bool ByteWriter::U32(std::uint32_t value) {
    if (!ok_ || Remaining() < 4) return Fail();
    StoreLe32(&bytes_[pos_], value);
    pos_ += 4;
    return true;
}

bool ByteWriter::Bytes(std::span<const std::uint8_t> values) {
    if (!ok_ || Remaining() < values.size()) return Fail();
    // Skipped when empty, since pos_ may then equal the size and bytes_[pos_] would index past the
    // end.
    if (!values.empty()) std::memcpy(&bytes_[pos_], values.data(), values.size());
    pos_ += values.size();
    return true;
}

bool ByteWriter::PatchU32(std::size_t position, std::uint32_t value) {
    // The order of the tests matters: position > pos_ is ruled out first, so the unsigned
    // subtraction cannot wrap.
    if (!ok_ || position > pos_ || pos_ - position < 4) return Fail();
    StoreLe32(&bytes_[position], value);
    return true;
}

bool Dc6Pixels::Complete() const {
    if (width < 0 || height < 0) return false;
    if (width == 0 || height == 0) return true;
    const std::size_t rowStride = RowStride();
    if (rowStride < static_cast<std::size_t>(width)) return false;
    // The last row needs its width but no padding after it: height 3, stride 10 and width 8 need 2
    // * 10 + 8 = 28 bytes.
    const std::size_t needed = (static_cast<std::size_t>(height) - 1) * rowStride + static_cast<std::size_t>(width);
    return pixels.size() >= needed;
}

namespace {

// Counts what a ByteWriter would write.
struct ByteCounter {
    std::size_t count = 0;
    void U8(std::uint8_t) { ++count; }
    void Bytes(std::span<const std::uint8_t> values) { count += values.size(); }
};

// Zeros are only counted until an opaque pixel follows, so a gap at the row's end is dropped. At
// most one of the pending gap and the pending literal is nonzero at a time.
template <class Sink>
void CodeRow(Sink& out, std::span<const std::uint8_t> row) {
    std::size_t literalStart = 0;
    std::size_t literalLength = 0;
    std::size_t transparent = 0;
    auto flushLiteral = [&] {
        if (literalLength == 0) return;
        out.U8(static_cast<std::uint8_t>(literalLength));
        out.Bytes(row.subspan(literalStart, literalLength));
        literalLength = 0;
    };
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] == 0) {
            flushLiteral();
            ++transparent;
            continue;
        }
        // A gap longer than one skip code takes full skips of 127 first.
        for (; transparent > Dc6MaxRun; transparent -= Dc6MaxRun) out.U8(0xFF);
        // A gap of 130 has sent one 0xFF by now and leaves 3, written as 0x83. A gap of exactly
        // 127 skips the loop and is written here as 0xFF.
        if (transparent != 0) out.U8(static_cast<std::uint8_t>(Dc6EndOfRow + transparent));
        transparent = 0;
        if (literalLength == 0) literalStart = i;
        // A full run goes out at once and the next opaque pixel starts another without a gap: 130
        // opaque pixels become runs of 127 and 3.
        if (++literalLength == Dc6MaxRun) flushLiteral();
    }
    flushLiteral();
    out.U8(Dc6EndOfRow);
}

template <class Sink>
void CodeRows(Sink& out, const Dc6Pixels& pixels) {
    const std::size_t width = static_cast<std::size_t>(pixels.width);
    const std::size_t stride = pixels.RowStride();
    for (int r = pixels.height - 1; r >= 0; --r) {
        std::span<const std::uint8_t> row;
        // With width 0 the row stays an empty span, and CodeRow writes just its end-of-row code.
        if (width != 0) row = pixels.pixels.subspan(static_cast<std::size_t>(r) * stride, width);
        CodeRow(out, row);
    }
}

// Subtracting 1 from each byte sets the high bit of a zero byte. For the bytes 05 00 01 the borrow
// marks the 01 as well, but false marks lie above the first zero, so the lowest mark is right.
constexpr std::uint64_t LowBytes = 0x0101010101010101ull;
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

// The first position from i on whose byte is not 0, or n.
std::size_t NextOpaque(const std::uint8_t* row, std::size_t i, std::size_t n) {
    // The load is little-endian, so the lowest set bit belongs to the earliest nonzero byte: bit
    // 26 gives 26 / 8 = 3. Fewer than 8 bytes at the end are tested singly, which keeps the load
    // inside the row.
    for (; i + 8 <= n; i += 8)
        if (const std::uint64_t word = LoadLe64(row + i); word != 0)
            return i + static_cast<std::size_t>(std::countr_zero(word)) / 8;
    while (i < n && row[i] == 0) ++i;
    return i;
}

// The first position from i on whose byte is 0, or n.
std::size_t NextTransparent(const std::uint8_t* row, std::size_t i, std::size_t n) {
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t word = LoadLe64(row + i);
        // High bit set in each zero byte's place (and maybe above the first).
        if (const std::uint64_t zeros = (word - LowBytes) & ~word & HighBits; zeros != 0)
            return i + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
    }
    while (i < n && row[i] != 0) ++i;
    return i;
}

// CodeRow into a buffer known to be large enough; the end of what it wrote.
std::uint8_t* CodeRowFast(std::uint8_t* out, const std::uint8_t* row, std::size_t n) {
    // Gives the same bytes as CodeRow. At the top of each round i is the start of the row or the
    // end of a literal stretch, so opaque - i is the whole gap.
    std::size_t i = 0;
    while (true) {
        const std::size_t opaque = NextOpaque(row, i, n);
        if (opaque == n) break;  // a transparent end is not written
        std::size_t gap = opaque - i;
        for (; gap > Dc6MaxRun; gap -= Dc6MaxRun) *out++ = 0xFF;
        if (gap != 0) *out++ = static_cast<std::uint8_t>(Dc6EndOfRow + gap);
        const std::size_t end = NextTransparent(row, opaque, n);
        for (std::size_t at = opaque; at < end;) {
            const std::size_t length = std::min<std::size_t>(end - at, Dc6MaxRun);
            *out++ = static_cast<std::uint8_t>(length);
            std::memcpy(out, row + at, length);
            out += length;
            at += length;
        }
        i = end;
    }
    *out++ = Dc6EndOfRow;
    return out;
}

}  // namespace

void WriteDc6Header(ByteWriter& out, int directions, int framesPerDirection) {
    // Built aside and added with one Bytes call, so a full writer gets the whole header or none of
    // it.
    std::uint8_t bytes[Dc6HeaderSize];
    ByteWriter header(bytes);
    header.I32(Dc6Version);
    header.U32(Dc6Flags);
    header.U32(Dc6Encoding);
    header.U32(Dc6PadBytes);
    header.I32(directions);
    header.I32(framesPerDirection);
    out.Bytes(bytes);
}

void WriteDc6FrameHeader(ByteWriter& out, int width, int height, int left, int top, std::uint32_t length) {
    std::uint8_t bytes[Dc6FrameHeaderSize];
    ByteWriter header(bytes);
    header.I32(0);
    header.I32(width);
    header.I32(height);
    header.I32(left);
    header.I32(top);
    header.U32(0);
    header.U32(0);
    header.U32(length);
    out.Bytes(bytes);
}

void EncodeDc6Row(ByteWriter& out, std::span<const std::uint8_t> row) {
    // Written whole or not at all, so a failed row leaves no half code behind.
    ByteCounter counter;
    CodeRow(counter, row);
    if (out.Fits(counter.count)) CodeRow(out, row);
}

void EncodeDc6Rows(ByteWriter& out, const Dc6Pixels& pixels) {
    if (!pixels.Complete()) {
        out.Fail();
        return;
    }
    if (out.Fits(Dc6RowsSize(pixels))) CodeRows(out, pixels);
}

bool AppendDc6Rows(CountedVector<std::uint8_t>& out, const Dc6Pixels& pixels) {
    if (!pixels.Complete()) return false;
    if (pixels.width == 0 || pixels.height == 0) {
        // Width 0 gives one end-of-row code for each row, and height 0 gives nothing. Complete()
        // has already ruled out a negative height.
        out.insert(out.end(), static_cast<std::size_t>(pixels.height), Dc6EndOfRow);
        return true;
    }
    // At most two bytes a pixel (a one-pixel run between gaps) and the row's end.
    const std::size_t width = static_cast<std::size_t>(pixels.width);
    const std::size_t start = out.size();
    // For the row 5 0 7 the bound is 2 * 3 + 1 = 7 bytes and the codes 01 05 81 01 07 80 take 6.
    // The write pointer is taken after this resize, which may move the buffer.
    out.resize(start + static_cast<std::size_t>(pixels.height) * (2 * width + 1));
    std::uint8_t* at = out.data() + start;
    const std::size_t stride = pixels.RowStride();
    for (int r = pixels.height - 1; r >= 0; --r)
        at = CodeRowFast(at, pixels.pixels.data() + static_cast<std::size_t>(r) * stride, width);
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
}

std::size_t Dc6RowsSize(const Dc6Pixels& pixels) {
    if (!pixels.Complete()) return 0;
    ByteCounter counter;
    CodeRows(counter, pixels);
    return counter.count;
}

CountedVector<std::uint8_t> BuildDc6File(int directions, int framesPerDirection,
                                         std::span<const Dc6FrameImage> frames) {
    // Negative counts are refused before the casts, and the product is taken in 64 bits so that it
    // cannot overflow.
    if (directions < 0 || framesPerDirection < 0 ||
        static_cast<std::uint64_t>(directions) * static_cast<std::uint64_t>(framesPerDirection) != frames.size())
        return {};
    std::uint64_t total = Dc6HeaderSize + 4 * static_cast<std::uint64_t>(frames.size());
    for (const Dc6FrameImage& frame : frames) {
        if (!frame.pixels.Complete()) return {};
        total += Dc6FrameHeaderSize + Dc6RowsSize(frame.pixels);
    }
    // Offsets in the file are 32-bit fields, so a larger file could not be addressed.
    if (total > std::numeric_limits<std::uint32_t>::max()) return {};

    CountedVector<std::uint8_t> file(static_cast<std::size_t>(total));
    ByteWriter out(file);
    WriteDc6Header(out, directions, framesPerDirection);
    const std::size_t table = out.Position();
    // Reserves the offset table with zeros; each entry is patched when its frame's position is
    // reached.
    for (std::size_t n = 0; n < frames.size(); ++n) out.U32(0);
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const Dc6FrameImage& frame = frames[n];
        const std::size_t header = out.Position();
        out.PatchU32(table + 4 * n, static_cast<std::uint32_t>(header));
        const auto length = static_cast<std::uint32_t>(Dc6RowsSize(frame.pixels));
        WriteDc6FrameHeader(out, frame.pixels.width, frame.pixels.height, frame.left, frame.top, length);
        EncodeDc6Rows(out, frame.pixels);
        // The next-frame offset is the seventh 4-byte field, hence 6 * 4 = 24. For the last frame
        // it holds the end of the file.
        out.PatchU32(header + 24, static_cast<std::uint32_t>(out.Position()));
    }
    if (!out.Ok()) return {};
    return file;
}

}  // namespace kq
