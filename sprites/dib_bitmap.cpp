/*
 * Owns a bitmap's pixel memory and lends it out for drawing. The constructors all go through one
 * creation step, which either allocates zeroed rows and then records their size, or records a
 * fault and leaves the size 0 and the pixels null. Filling, stretching and copying do nothing in
 * that second state. Stretching and copying are left to device contexts, which receive the pixels
 * as a source to read or a surface to draw on.
 */
#include "sprites/dib_bitmap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/device_context.h"
#include "platform/notices.h"
#include "sprites/palette.h"

namespace kq {

namespace {

// No bitmap of ours comes near this; larger requests are damaged sizes.
constexpr long long MaxImageBytes = 256LL * 1024 * 1024;

// Rounds the row's bits up to whole 32-bit words: 5 pixels of 8 bits are 40 bits, (40 + 31) / 32 =
// 2 words, so 8 bytes. The 64-bit product keeps a huge width from overflowing before its size is
// checked.
long long WideStride(long long width, long long bitsPerPixel) { return (bitsPerPixel * width + 31) / 32 * 4; }

Fault CreateFailure(int width, int height, int bitsPerPixel, int error) {
    char size[64];
    std::snprintf(size, sizeof size, "%d x %d x %d", width, height, bitsPerPixel);
    return Fault{.kind = FaultKind::Io,
                 .detail = "a " + std::string(size) + " picture cannot be made: " + SystemErrorText(error),
                 .message = FaultMessage::BitmapNotCreated,
                 .container = size};
}

}  // namespace

int DibStride(int width, int bitsPerPixel) { return static_cast<int>(WideStride(width, bitsPerPixel)); }

DibBitmap::DibBitmap(int width, int height, int bitsPerPixel) { Create(width, height, bitsPerPixel); }

DibBitmap::DibBitmap(DeviceContext&, int width, int height, int bitsPerPixel) {
    Create(width, height, bitsPerPixel);
}

DibBitmap::DibBitmap(const Palette&, int width, int height, int bitsPerPixel) {
    Create(width, height, bitsPerPixel);
}

void DibBitmap::Create(int width, int height, int bitsPerPixel) {
    problem_.reset();
    if (width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 32)) {
        problem_ = CreateFailure(width, height, bitsPerPixel, EINVAL);
        return;
    }
    const long long stride = WideStride(width, bitsPerPixel);
    // Dividing the limit avoids a product that could overflow. At 32 bits, 8192 x 8192 has a
    // stride of 32768, exactly the limit divided by 8192, and passes; one row more is refused.
    // Passing also means that stride and total size fit the narrower types used later.
    if (stride > MaxImageBytes / height) {
        problem_ = CreateFailure(width, height, bitsPerPixel, ENOMEM);
        return;
    }
    const auto bytes = static_cast<std::size_t>(stride * height);
    bits_ = MemBlock(static_cast<std::uint8_t*>(MemAlloc(bytes)));
    if (!bits_) {
        problem_ = CreateFailure(width, height, bitsPerPixel, ENOMEM);
        return;
    }
    std::memset(bits_.get(), 0, bytes);
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    stride_ = static_cast<int>(stride);
}

std::uint32_t DibBitmap::ImageSize() const {
    return Valid() ? static_cast<std::uint32_t>(stride_) * static_cast<std::uint32_t>(height_) : 0;
}

void DibBitmap::Fill(std::uint32_t value) {
    if (!Valid()) return;
    if (bitsPerPixel_ == 8) {
        // ImageSize counts whole strides, so the padding at the row ends is filled too.
        std::memset(bits_.get(), static_cast<int>(value & 0xFF), ImageSize());
        return;
    }
    const std::uint32_t pixel = SwapRedBlue(value);
    std::uint8_t* word = bits_.get();
    for (std::uint32_t i = 0; i < ImageSize() / 4; ++i, word += 4) std::memcpy(word, &pixel, 4);
}

PixelSurface DibBitmap::Surface() {
    if (!Valid()) return {};
    return {bits_.get(), width_, height_, stride_, bitsPerPixel_};
}

PixelSource DibBitmap::Source() const {
    if (!Valid()) return {};
    return {bits_.get(), width_, height_, stride_, bitsPerPixel_};
}

void DibBitmap::StretchTo(DeviceContext& dc, const Rect& inclusive, int stretchMode) const {
    if (!Valid()) return;
    const int previous = dc.SetStretchBltMode(stretchMode);
    // Both rectangles are inclusive, hence the - 1 for the last column and row.
    dc.StretchDib(inclusive, Rect{0, 0, width_ - 1, height_ - 1}, Source());
    if (previous != 0) dc.SetStretchBltMode(previous);
}

void DibBitmap::CopyInto(DibBitmap& target, DeviceContext& dc, int x, int y) const {
    if (!Valid() || !target.Valid()) return;
    DeviceContext memory = DeviceContext::CompatibleWith(dc);
    memory.SelectSurface(target.Surface());
    memory.CopyDib(x, y, Source());
}

}  // namespace kq
