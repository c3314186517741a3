#pragma once
// Writing DC6 data: the two headers and the run-length coding of a frame's
// rows, used to build DC6 images in memory (decoded DCC directions) and to
// write DC6 files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/memory.h"
#include "sprites/dc6_layout.h"

namespace kq {

// A little-endian writer over a span that knows its end: a write that does
// not fit writes nothing and fails, and the failure sticks.
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    // The bytes written so far.
    std::span<std::uint8_t> Written() const { return bytes_.first(pos_); }

    bool U8(std::uint8_t value);
    bool U32(std::uint32_t value);
    bool I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
    bool Bytes(std::span<const std::uint8_t> values);
    // Overwrites 4 bytes already written (a field known only later).
    bool PatchU32(std::size_t position, std::uint32_t value);
    // Whether `count` more bytes fit; when not, the writer fails.
    bool Fits(std::size_t count) { return ok_ && count <= Remaining() ? true : Fail(); }
    bool Fail() { return ok_ = false; }

private:
    std::span<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// A frame's pixels: `height` rows of `width` palette indexes, top row first,
// row r starting at pixels[r * stride]; index 0 is transparent.
struct Dc6Pixels {
    std::span<const std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // 0 means `width`

    std::size_t RowStride() const { return stride ? stride : static_cast<std::size_t>(width); }
    // Whether `pixels` holds every row described.
    bool Complete() const;
};

// Version 6, flags 1, encoding 0, pad bytes 0xEEEEEEEE and the two counts; the
// frame offset table follows at the writer's position.
void WriteDc6Header(ByteWriter& out, int directions, int framesPerDirection);
// Flipped 0, the size and offsets, 0, a next-frame offset of 0 (patched by the
// caller once the rows are written, at the header's position + 24) and the
// length field.
void WriteDc6FrameHeader(ByteWriter& out, int width, int height, int left, int top, std::uint32_t length);

// One row, left to right, closed by the end-of-row code. Transparent pixels at
// the end of the row are not written.
void EncodeDc6Row(ByteWriter& out, std::span<const std::uint8_t> row);
// All rows, bottom row first. A frame of height 0 writes nothing; pixels that
// do not hold every row fail the writer.
void EncodeDc6Rows(ByteWriter& out, const Dc6Pixels& pixels);
// The number of bytes EncodeDc6Rows writes for these pixels.
std::size_t Dc6RowsSize(const Dc6Pixels& pixels);
// Appends the bytes EncodeDc6Rows writes to `out`, in one pass over the
// pixels (transparent and opaque stretches found eight pixels at a time);
// false, appending nothing, when the pixels do not hold every row.
bool AppendDc6Rows(CountedVector<std::uint8_t>& out, const Dc6Pixels& pixels);

// One frame of a whole file to be built.
struct Dc6FrameImage {
    Dc6Pixels pixels;
    int left = 0;
    int top = 0;
};

// A whole DC6 file: the header, the offset table and every frame (in absolute
// frame order) with its rows, no bytes between them. Each frame's length field
// holds the length of its rows. Empty when `frames` does not hold
// directions x framesPerDirection frames or a frame's pixels are incomplete.
CountedVector<std::uint8_t> BuildDc6File(int directions, int framesPerDirection,
                                         std::span<const Dc6FrameImage> frames);

}  // namespace kq
