#pragma once
// Pixel memory a device context can draw into, and the in-memory 32-bit
// canvas that stands behind each window's client area.
#include <cstdint>
#include <span>

#include "platform/memory.h"

namespace kq {

// Pixels a context draws into: top-down rows of `stride` bytes, each pixel an
// 8-bit palette index or a 32-bit 0x00RRGGBB value. The owner keeps the memory
// alive while the surface is selected.
struct PixelSurface {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bitsPerPixel = 0;
};

// The same, read only: what a context draws from.
struct PixelSource {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bitsPerPixel = 0;

    PixelSource() = default;
    PixelSource(const std::uint8_t* bits_, int width_, int height_, int stride_, int bitsPerPixel_)
        : bits(bits_), width(width_), height(height_), stride(stride_), bitsPerPixel(bitsPerPixel_) {}
    PixelSource(const PixelSurface& s)  // implicit: a surface can always be read
        : bits(s.bits), width(s.width), height(s.height), stride(s.stride), bitsPerPixel(s.bitsPerPixel) {}
};

// True when the surface is one a context can use: memory, a positive
// size, 8 or 32 bits and rows long enough for the width.
bool UsableSurface(const PixelSource& surface);

class Canvas {
public:
    Canvas() = default;
    // Black at first; a negative size counts as 0.
    Canvas(int width, int height);

    // New size, all black. A context drawing into the canvas must not outlive
    // its pixels, so resizing happens between paints.
    void Resize(int width, int height);
    void Clear(std::uint32_t pixel);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // 0x00RRGGBB; 0 outside the canvas.
    std::uint32_t Pixel(int x, int y) const;
    std::span<const std::uint32_t> Pixels() const { return pixels_; }

    PixelSurface Surface();

private:
    int width_ = 0;
    int height_ = 0;
    CountedVector<std::uint32_t> pixels_;
};

}  // namespace kq
