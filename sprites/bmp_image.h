#pragma once
// A Windows bitmap (BMP) turned into one of our bitmaps with the file's own
// colours: 1, 4 and 8 bits per pixel become an 8-bit picture of palette
// indexes with the file's colour table as its palette; 24 and 32 bits become
// a 32-bit picture without a palette.
//
// Reading checks the file before taking pixels from it:
// - the file starts with "BM" and holds the 14-byte file header and an
//   information header of at least 40 bytes that fits in the file;
// - width is positive, height not 0 (negative: rows stored top-down);
// - pixels of 1, 4, 8, 24 or 32 bits, uncompressed, or run-length coded
//   bottom-up for 8 and 4 bits (anything else is reported and shows
//   nothing); runs that reach past the picture's edge or data that ends
//   early are reported, and what was decoded is shown;
// - the colour table (after the information header, whatever its size; 0
//   colours used means 2^bits) has at most 2^bits entries and lies inside
//   the file;
// - the pixel rows (padded to 4 bytes) start inside the file; rows the file
//   does not hold are reported and stay black.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/device_context.h"
#include "platform/memory.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"
#include "sprites/picture_fault.h"

namespace kq {

inline constexpr std::uint32_t BmpFileHeaderSize = 14;
inline constexpr std::uint32_t BmpInfoHeaderSize = 40;

// offset size field (file header, then the information header)
//   0     2   "BM"
//  10     4   pixel data offset, from the start of the file
//  14     4   information header size: 40 or more
//  18     4   width (signed)
//  22     4   height (signed; negative for rows stored top-down)
//  26     2   planes
//  28     2   bits per pixel
//  30     4   compression: 0 none, 1 run-length 8 bits, 2 run-length 4 bits
//  34     4   image size, bytes of pixel data (0 allowed when uncompressed)
//  46     4   colours used; 0 means 2^bits
//  14 + header size: colour table, entries of blue, green, red, reserved
struct BmpHeader {
    std::uint8_t signature[2] = {};
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
};

// The header fields; nullopt when the file holds fewer than 54 bytes.
std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> bytes);

class BmpImage : public Counted {
public:
    // Takes ownership of `size` bytes. `name` names the file in its fault
    // (Problem()), which the caller shows.
    BmpImage(MemBlock bytes, std::uint32_t size, std::string_view name = {});
    // Copies the bytes.
    explicit BmpImage(std::span<const std::uint8_t> bytes, std::string_view name = {});
    virtual ~BmpImage() = default;

    // The colour table as a palette; null for pictures of 24 and 32 bits and
    // files whose header cannot be read.
    virtual const Palette* GetImagePalette() const { return palette_.get(); }

    const BmpHeader& Header() const { return header_; }
    // The colours of the table (the rest of the palette is black).
    int ColorCount() const { return colorCount_; }
    // The pixels, top row first; null when the file cannot be shown.
    const DibBitmap* Picture() const { return picture_.get(); }
    int Width() const { return picture_ ? picture_->Width() : 0; }
    int Height() const { return picture_ ? picture_->Height() : 0; }

    std::span<const std::uint8_t> Data() const { return {bytes_.get(), bytes_ ? size_ : 0}; }
    const std::optional<Fault>& Problem() const { return problem_; }

    // Writes the loaded bytes unchanged (see WriteFileReplacing); nothing is
    // shown, the fault names the path and the system's reason.
    Status Save(std::string_view path) const;

private:
    void Read(std::string_view name);
    std::optional<Fault> CheckHeader() const;
    void ReadColorTable();
    void ReadPixels();
    void DecodeRunLength();

    MemBlock bytes_;
    std::uint32_t size_ = 0;
    BmpHeader header_;
    int colorCount_ = 0;
    std::unique_ptr<Palette> palette_;
    std::unique_ptr<DibBitmap> picture_;
    std::optional<Fault> problem_;
};

// Copies the whole source into the target with its top-left corner at
// (x, y), through a context compatible with dc: an 8-bit source into an
// 8-bit target keeps its indexes, a 32-bit source takes the nearest colours
// of the palette realised in dc.
void CopyPicture(const DibBitmap& source, DeviceContext& dc, DibBitmap& target, int x, int y);

}  // namespace kq
