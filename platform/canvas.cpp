/*
 * Checks pixel surfaces for use and keeps a canvas's pixels as tightly packed 32-bit rows.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cstddef>

namespace kq {

bool UsableSurface(const PixelSource& surface) {
    if (!surface.bits || surface.width <= 0 || surface.height <= 0) return false;
    if (surface.bitsPerPixel != 8 && surface.bitsPerPixel != 32) return false;
    // Computed in 64 bits because four bytes per pixel can exceed an int; a 32-bit row of 3 pixels
    // needs a stride of at least 12.
    const long long rowBytes = static_cast<long long>(surface.width) * (surface.bitsPerPixel / 8);
    return surface.stride >= rowBytes;
}

Canvas::Canvas(int width, int height) { Resize(width, height); }

void Canvas::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // May move the pixels, so surfaces obtained earlier must be fetched again.
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

void Canvas::Clear(std::uint32_t pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

std::uint32_t Canvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

PixelSurface Canvas::Surface() {
    PixelSurface surface;
    // An empty canvas yields a surface without memory, which UsableSurface rejects.
    if (pixels_.empty()) return surface;
    surface.bits = reinterpret_cast<std::uint8_t*>(pixels_.data());
    surface.width = width_;
    surface.height = height_;
    surface.stride = width_ * 4;
    surface.bitsPerPixel = 32;
    return surface;
}

}  // namespace kq
