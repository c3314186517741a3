#pragma once
// Our own pixel buffer: top-down rows of 8-bit palette indexes or 32-bit
// 0x00RRGGBB pixels, each row padded to a multiple of four bytes.
#include <cstdint>
#include <optional>

#include "platform/canvas.h"
#include "platform/fault.h"
#include "platform/memory.h"
#include "platform/rect.h"

namespace kq {

class DeviceContext;
class Palette;

// Row length in bytes for a bitmap of the given width and depth.
int DibStride(int width, int bitsPerPixel);

class DibBitmap : public Counted {
public:
    // A failed creation (width or height 0 or negative, a depth other than 8
    // or 32, too large) leaves a bitmap of size 0 without pixels, which draws
    // nothing, and its Problem for the caller to say (the desktop shows it
    // as "Create DIB failed W x H x B").
    DibBitmap(int width, int height, int bitsPerPixel);
    // The device context and palette mirror the ways a bitmap is made for a
    // window or for a palette; pixels are ours either way, so they add nothing
    // to the buffer itself.
    DibBitmap(DeviceContext& dc, int width, int height, int bitsPerPixel);
    DibBitmap(const Palette& palette, int width, int height, int bitsPerPixel);

    DibBitmap(const DibBitmap&) = delete;
    DibBitmap& operator=(const DibBitmap&) = delete;

    bool Valid() const { return bits_ != nullptr; }
    // Why the bitmap could not be made; nothing for a valid one.
    const std::optional<Fault>& Problem() const { return problem_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    std::uint8_t* Bits() { return bits_.get(); }
    const std::uint8_t* Bits() const { return bits_.get(); }
    std::uint32_t ImageSize() const;

    // 8 bits: every byte becomes the low byte of value (a palette index).
    // 32 bits: every pixel becomes SwapRedBlue(value), so value is a colour
    // reference 0x00BBGGRR.
    void Fill(std::uint32_t value);

    // Draws the whole bitmap stretched over the inclusive rectangle in the
    // given mode, StretchColorOnColor or StretchHalftone (the context's own
    // mode is put back after) and, for 8 bits, through the palette realised
    // in the context.
    void StretchTo(DeviceContext& dc, const Rect& inclusive, int stretchMode) const;
    // Copies the whole bitmap unscaled into target with its top-left corner
    // at (x, y), through a memory context compatible with dc (whose colour
    // table turns 8-bit pixels into colours when the depths differ).
    void CopyInto(DibBitmap& target, DeviceContext& dc, int x, int y) const;

    // The pixels as a device context sees them; empty when !Valid().
    PixelSurface Surface();
    PixelSource Source() const;

private:
    void Create(int width, int height, int bitsPerPixel);

    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    int stride_ = 0;
    MemBlock bits_;
    std::optional<Fault> problem_;
};

}  // namespace kq
