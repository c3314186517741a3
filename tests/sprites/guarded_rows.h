#pragma once
// Buffers with guard bytes around them, for drawing tests that check, without
// the sanitizers, that nothing outside a buffer is written (or read and
// drawn): a target whose rows have padding and guard bytes before the first
// row and after the last, and a copy of a frame's codes between guards.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"

namespace kq::test {

inline constexpr std::size_t GuardBytes = 64;

// Rows of pixels, `padding` bytes after each row, guard bytes before and
// after, all filled from `pattern` (repeated as needed) from `start` on.
class GuardedRows {
public:
    GuardedRows(int width, int height, int bitsPerPixel, std::size_t padding, std::span<const std::uint8_t> pattern,
                std::size_t start)
        : width_(width), height_(height), bitsPerPixel_(bitsPerPixel),
          rowBytes_(static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel / 8)),
          stride_(rowBytes_ + padding), bytes_(2 * GuardBytes + stride_ * static_cast<std::size_t>(height)) {
        std::uint8_t* out = bytes_.data();
        std::size_t left = bytes_.size();
        for (std::size_t at = start % pattern.size(); left > 0; at = 0) {
            const std::size_t take = std::min(left, pattern.size() - at);
            std::memcpy(out, pattern.data() + at, take);
            out += take;
            left -= take;
        }
    }

    PixelRows Rows() { return {bytes_.data() + GuardBytes, stride_, width_, height_, bitsPerPixel_}; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

    // The pixels (without padding) into a bitmap of the same size and depth,
    // and back.
    void CopyPixelsTo(DibBitmap& bitmap) const {
        for (int row = 0; row < height_; ++row)
            std::copy_n(bytes_.data() + Offset(row), rowBytes_, bitmap.Bits() + row * bitmap.Stride());
    }
    void CopyPixelsFrom(const DibBitmap& bitmap) {
        for (int row = 0; row < height_; ++row)
            std::copy_n(bitmap.Bits() + row * bitmap.Stride(), rowBytes_, bytes_.data() + Offset(row));
    }

    // Whether byte i of Bytes() is a pixel of rows top .. bottom - 1, columns
    // left .. the last (each clipped to the target).
    bool InRectangle(std::size_t i, std::int64_t top, std::int64_t bottom, std::int64_t left) const {
        if (i < GuardBytes || i >= bytes_.size() - GuardBytes) return false;
        const std::size_t inside = i - GuardBytes;
        const auto row = static_cast<std::int64_t>(inside / stride_);
        const std::size_t column = inside % stride_;
        const std::size_t first = static_cast<std::size_t>(std::clamp<std::int64_t>(left, 0, width_)) *
                                  static_cast<std::size_t>(bitsPerPixel_ / 8);
        return row >= top && row < bottom && column >= first && column < rowBytes_;
    }

    // Where byte i of Bytes() lies, for messages.
    std::string Where(std::size_t i) const {
        if (i < GuardBytes) return "guard byte " + std::to_string(i) + " before the rows";
        if (i >= bytes_.size() - GuardBytes)
            return "guard byte " + std::to_string(i - (bytes_.size() - GuardBytes)) + " after the rows";
        const std::size_t row = (i - GuardBytes) / stride_, at = (i - GuardBytes) % stride_;
        if (at >= rowBytes_) return "padding byte " + std::to_string(at - rowBytes_) + " of row " + std::to_string(row);
        return "row " + std::to_string(row) + ", byte " + std::to_string(at);
    }

private:
    std::size_t Offset(int row) const { return GuardBytes + stride_ * static_cast<std::size_t>(row); }

    int width_, height_, bitsPerPixel_;
    std::size_t rowBytes_, stride_;
    std::vector<std::uint8_t> bytes_;
};

// A frame's codes between guard bytes of `guard`'s value.
class GuardedCodes {
public:
    GuardedCodes(std::span<const std::uint8_t> codes, std::uint8_t guard) : bytes_(2 * GuardBytes + codes.size(), guard) {
        std::copy(codes.begin(), codes.end(), bytes_.begin() + GuardBytes);
    }
    std::span<const std::uint8_t> Codes() const { return {bytes_.data() + GuardBytes, bytes_.size() - 2 * GuardBytes}; }
    bool GuardsKept(std::uint8_t guard) const {
        return std::all_of(bytes_.begin(), bytes_.begin() + GuardBytes, [guard](std::uint8_t b) { return b == guard; }) &&
               std::all_of(bytes_.end() - GuardBytes, bytes_.end(), [guard](std::uint8_t b) { return b == guard; });
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kq::test
