#pragma once
// An 8-bit PCX picture: its header, its run-length pixels decoded once, and
// the 256-colour palette it may carry after them.
//
// Reading checks the file before drawing anything from it:
// - the 128-byte header is there, starts with 0x0A, and is version 5, run-
//   length coded (1), 8 bits per pixel in one colour plane (anything else is
//   reported and shows nothing);
// - xmin <= xmax and ymin <= ymax, and the picture is no larger than its
//   coded bytes can describe (a run of two bytes gives at most 63 pixels);
// - every row spans the picture's width, or the header's bytes-per-line
//   when that is larger (the fill bytes of padded lines are skipped); a run
//   reaching past a row's end drops its extra pixels;
// - coded data that ends before the last row is reported, and the rows it
//   holds are still drawn;
// - after the data, 0x0C and 768 bytes of red, green, blue are the picture's
//   own palette; a marker with fewer bytes after it is reported.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/memory.h"
#include "sprites/color_maps.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"
#include "sprites/picture_fault.h"

namespace kq {

inline constexpr std::uint32_t PcxHeaderSize = 128;
inline constexpr std::uint8_t PcxManufacturer = 0x0A;
inline constexpr std::uint8_t PcxPaletteMarker = 0x0C;
inline constexpr std::uint32_t PcxPaletteBytes = 768;

// offset size field
//   0     1   manufacturer    0x0A
//   1     1   version         5: with a 256-colour palette
//   2     1   encoding        1: run-length
//   3     1   bits per pixel  8
//   4     2   xmin            left column
//   6     2   ymin            top row
//   8     2   xmax            right column, inclusive
//  10     2   ymax            bottom row, inclusive
//  12     2   hdpi, 14 vdpi   not used
//  16    48   16-colour palette, not used
//  64     1   reserved
//  65     1   colour planes   1
//  66     2   bytes per line  of one plane; at least the width
//  68    60   palette type, screen size, filler: not used
struct PcxHeader {
    std::uint8_t manufacturer = 0;
    std::uint8_t version = 0;
    std::uint8_t encoding = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint16_t xmin = 0;
    std::uint16_t ymin = 0;
    std::uint16_t xmax = 0;
    std::uint16_t ymax = 0;
    std::uint8_t planes = 0;
    std::uint16_t bytesPerLine = 0;
};

// The header fields of the first 128 bytes; nullopt when they are fewer.
std::optional<PcxHeader> ReadPcxHeader(std::span<const std::uint8_t> bytes);

class PcxImage : public Counted {
public:
    // Takes ownership of `size` bytes. `name` names the file in its fault
    // (Problem()), which the caller shows.
    PcxImage(MemBlock bytes, std::uint32_t size, std::string_view name = {});
    // Copies the bytes.
    explicit PcxImage(std::span<const std::uint8_t> bytes, std::string_view name = {});
    virtual ~PcxImage() = default;

    // The picture's own palette, or null when it has none.
    virtual const Palette* GetImagePalette() const { return palette_.get(); }

    const PcxHeader& Header() const { return header_; }
    // Whether the header allows drawing (its rows may still be cut short).
    bool Drawable() const { return pixels_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixel rows top-down, Width() bytes each; the first DecodedPixels() of
    // them in reading order came from the file.
    std::span<const std::uint8_t> Pixels() const;
    std::size_t DecodedPixels() const { return decoded_; }
    // The palette block as 256 red, green, blue triples; empty without one.
    std::span<const std::uint8_t> PaletteBytes() const;

    std::span<const std::uint8_t> Data() const { return {bytes_.get(), bytes_ ? size_ : 0}; }
    const std::optional<Fault>& Problem() const { return problem_; }

    // Writes the loaded bytes unchanged (see WriteFileReplacing); nothing is
    // shown, the fault names the path and the system's reason.
    Status Save(std::string_view path) const;

private:
    void Read(std::string_view name);
    std::optional<Fault> CheckHeader() const;
    // Decodes the rows; the data's end, where the palette may follow.
    std::size_t Decode();
    void ReadPalette(std::size_t at);

    MemBlock bytes_;
    std::uint32_t size_ = 0;
    PcxHeader header_;
    int width_ = 0;
    int height_ = 0;
    MemBlock pixels_;
    std::size_t decoded_ = 0;
    std::size_t paletteAt_ = 0;  // of the 768 bytes; 0: none
    std::unique_ptr<Palette> palette_;
    std::optional<Fault> problem_;
};

// Draws the picture into an 8-bit target with its pixel (i, j) at
// (x + xmin + i, y + ymin + j): the header's position is part of the
// drawing. Clipped to the target; every index is opaque. Other targets, and pictures that are not drawable,
// are left alone.
void DrawPcx(const PcxImage& image, DibBitmap& target, int x, int y);
// The same, writing map[value].
void DrawPcxMapped(const PcxImage& image, DibBitmap& target, int x, int y, ColorMap map);

}  // namespace kq
