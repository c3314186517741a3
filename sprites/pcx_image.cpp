/*
 * Decodes run-length coded 8-bit PCX pictures into one palette index per pixel and draws them onto
 * 8-bit bitmaps. Both constructors end in Read, which checks the header, weighs the picture's size
 * against the data, decodes the rows and then looks for a palette where the pixel data stopped. A
 * problem does not always mean there are no pixels: when the data breaks off, the rows decoded so
 * far are kept and decoded_ tells how far they reach. DrawPcx and DrawPcxMapped share one clipping
 * loop that stops at that point.
 */
#include "sprites/pcx_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/byte_reader.h"
#include "platform/saved_file.h"

namespace kq {

namespace {

// A byte from 0xC0 up starts a run: its low six bits are the count and the next byte is the
// colour, so 0xC5 0x10 is five pixels of 0x10. A single pixel of colour 0xC0 or above therefore
// has to be coded as a run too.
constexpr std::uint8_t RunFlag = 0xC0;
constexpr std::uint8_t RunCountMask = 0x3F;
// A run of two coded bytes gives at most this many pixels.
constexpr std::uint64_t MaxPixelsPerCodedByte = 32;

}  // namespace

std::optional<PcxHeader> ReadPcxHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < PcxHeaderSize) return std::nullopt;
    ByteReader r(bytes);
    PcxHeader h;
    h.manufacturer = r.U8();
    h.version = r.U8();
    h.encoding = r.U8();
    h.bitsPerPixel = r.U8();
    h.xmin = r.U16();
    h.ymin = r.U16();
    h.xmax = r.U16();
    h.ymax = r.U16();
    // Skips bytes 12 to 64: the resolution, the 16-colour palette and a reserved byte.
    r.Seek(65);
    h.planes = r.U8();
    h.bytesPerLine = r.U16();
    return h;
}

// size_ tests bytes_, as the parameter has been moved from by then; this relies on bytes_ being
// declared before size_.
PcxImage::PcxImage(MemBlock bytes, std::uint32_t size, std::string_view name)
    : bytes_(std::move(bytes)), size_(bytes_ ? size : 0) {
    Read(name);
}

PcxImage::PcxImage(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (bytes.size() <= std::numeric_limits<std::uint32_t>::max()) {
        bytes_ = CopyToBlock(bytes.data(), bytes.size());
        if (bytes_) size_ = static_cast<std::uint32_t>(bytes.size());
    }
    Read(name);
}

void PcxImage::Read(std::string_view name) {
    if (const auto header = ReadPcxHeader(Data())) header_ = *header;
    problem_ = CheckHeader();
    if (!problem_) {
        width_ = header_.xmax - header_.xmin + 1;
        height_ = header_.ymax - header_.ymin + 1;
        const std::uint64_t rowLength = std::max<std::uint64_t>(width_, header_.bytesPerLine);
        const std::uint64_t coded = size_ - PcxHeaderSize;
        // Two coded bytes give at most 63 pixels, so 32 per byte is a ceiling. A 320 x 200 header
        // over 1000 coded bytes asks for 64000 pixels against 32063 and is refused before memory
        // is allocated for it.
        if (rowLength * static_cast<std::uint64_t>(height_) > MaxPixelsPerCodedByte * coded + RunCountMask) {
            problem_ =
                MakeProblem(FaultKind::Damaged, "its %d x %d pixels cannot come from its %llu bytes of pixel data",
                            width_, height_, static_cast<unsigned long long>(coded));
        } else {
            pixels_ = AllocBlock(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
            if (!pixels_) problem_ = MakeProblem(FaultKind::Damaged, "there is not enough memory for its pixels");
        }
    }
    if (pixels_) {
        std::memset(pixels_.get(), 0, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
        // The palette follows the pixel data, whose end is known only after decoding.
        const std::size_t end = Decode();
        ReadPalette(end);
    }
    NameProblem(problem_, "PCX", name);
}

std::optional<Fault> PcxImage::CheckHeader() const {
    // Tested first, since a shorter file leaves header_ unread. The corner test below comes last
    // and assures Read of at least one pixel each way.
    if (size_ < PcxHeaderSize)
        return MakeProblem(FaultKind::NotThisKind, "it holds %u bytes, fewer than the %u of a PCX header", size_,
                           PcxHeaderSize);
    if (header_.manufacturer != PcxManufacturer)
        return MakeProblem(FaultKind::NotThisKind, "its first byte is 0x%02X, not 0x%02X", header_.manufacturer,
                           PcxManufacturer);
    if (header_.version != 5)
        return MakeProblem(FaultKind::Unsupported, "it is of version %d; only version 5 (256 colours) is drawn",
                           header_.version);
    if (header_.encoding != 1)
        return MakeProblem(FaultKind::Unsupported, "its encoding is %d; only run-length coding (1) is drawn",
                           header_.encoding);
    if (header_.bitsPerPixel != 8)
        return MakeProblem(FaultKind::Unsupported, "its pixels are %d bits deep; only 8-bit pictures are drawn",
                           header_.bitsPerPixel);
    if (header_.planes != 1)
        return MakeProblem(FaultKind::Unsupported,
                           "it has %d colour planes; only pictures of one plane (256 colours) are drawn",
                           header_.planes);
    if (header_.xmax < header_.xmin || header_.ymax < header_.ymin)
        return MakeProblem(FaultKind::Damaged, "its corners (%d, %d) and (%d, %d) enclose no pixels", header_.xmin,
                           header_.ymin, header_.xmax, header_.ymax);
    return {};
}

std::size_t PcxImage::Decode() {
    const std::uint8_t* data = bytes_.get();
    const std::size_t end = size_;
    std::size_t p = PcxHeaderSize;
    // Padded lines are skipped up to bytes-per-line; a smaller field is not
    // a line length at all and the width counts, as the picture needs it.
    const int rowLength = std::max<int>(width_, header_.bytesPerLine);
    std::uint8_t* out = pixels_.get();
    for (int row = 0; row < height_; ++row) {
        std::uint8_t* line = out + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
        int column = 0;
        while (column < rowLength) {
            if (p >= end) {
                // Whole rows before this one plus the part reached, without padding: width 10, row
                // 3 and column 4 give 34.
                decoded_ = static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(std::min(column, width_));
                problem_ = MakeProblem(FaultKind::Damaged, "its pixel data ends in row %d of %d", row + 1, height_);
                return end;
            }
            std::uint8_t b = data[p++];
            int count = 1;
            if (b >= RunFlag) {
                count = b & RunCountMask;
                if (p >= end) {
                    p = end;
                    continue;  // reported on the next turn
                }
                b = data[p++];
            }
            // What a run holds beyond the width is padding and is not stored: with width 5, 6
            // bytes per line and column 4, a run of 2 stores one pixel. Past the width the
            // difference is negative, hence the outer max. A run's surplus is dropped, not carried
            // into the next row.
            const int drawn = std::max(0, std::min(count, width_ - column));
            if (drawn > 0) std::memset(line + column, b, static_cast<std::size_t>(drawn));
            column += count;
        }
    }
    decoded_ = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    return p;
}

void PcxImage::ReadPalette(std::size_t at) {
    // A missing marker is no problem; the picture then has no palette of its own. When the pixel
    // data broke off, `at` is the file's end and nothing is read either.
    if (at >= size_ || bytes_[at] != PcxPaletteMarker) return;
    const std::size_t available = size_ - at - 1;
    if (available < PcxPaletteBytes) {
        if (!problem_)
            problem_ = MakeProblem(FaultKind::Damaged, "its palette after offset %zu holds %zu of the %u bytes", at,
                                   available, PcxPaletteBytes);
        return;
    }
    // Set only once all 768 bytes are known to be there; PaletteBytes takes 0 to mean no palette.
    paletteAt_ = at + 1;
    std::uint8_t entries[256 * PaletteEntryBytes];
    const std::uint8_t* rgb = bytes_.get() + paletteAt_;
    for (int i = 0; i < 256; ++i) {
        entries[4 * i + 0] = rgb[3 * i + 2];
        entries[4 * i + 1] = rgb[3 * i + 1];
        entries[4 * i + 2] = rgb[3 * i + 0];
        entries[4 * i + 3] = 0;
    }
    palette_.reset(new Palette(std::span<const std::uint8_t>(entries), 256));
}

std::span<const std::uint8_t> PcxImage::Pixels() const {
    if (!pixels_) return {};
    return {pixels_.get(), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)};
}

std::span<const std::uint8_t> PcxImage::PaletteBytes() const {
    if (paletteAt_ == 0) return {};
    return Data().subspan(paletteAt_, PcxPaletteBytes);
}

// Writes the file's bytes rather than a new encoding of the pixels, so a picture that could not be
// decoded can still be saved.
Status PcxImage::Save(std::string_view path) const {
    if (!bytes_)
        return Fault{.kind = FaultKind::BadInput, .format = "PCX", .file = std::string(path), .detail = "there are no bytes to save"};
    return WriteFileReplacing(path, Data());
}

namespace {

template <class Transform>
void DrawPixels(const PcxImage& image, DibBitmap& target, int x, int y, Transform transform) {
    if (!image.Drawable() || !target.Valid() || target.BitsPerPixel() != 8) return;
    const std::int64_t left = std::int64_t{x} + image.Header().xmin;
    const std::int64_t top = std::int64_t{y} + image.Header().ymin;
    const std::int64_t width = image.Width();
    const std::span<const std::uint8_t> pixels = image.Pixels();
    const std::size_t decoded = image.DecodedPixels();
    // The columns to draw, counted within the picture: with left -3, width 10 and a target 5 wide
    // they run from 3 up to 8, exclusive, and land on target columns 0 to 4.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -left);
    const std::int64_t lastColumn = std::min<std::int64_t>(width, target.Width() - left);  // exclusive
    if (firstColumn >= lastColumn) return;
    for (std::int64_t j = std::max<std::int64_t>(0, -top); j < image.Height(); ++j) {
        const std::int64_t row = top + j;
        if (row >= target.Height()) break;
        const std::size_t rowStart = static_cast<std::size_t>(j * width);
        if (rowStart >= decoded) break;
        // Shortens the row where decoding broke off: with 34 pixels decoded and width 10, row 3
        // starts at 30 and has 4 columns. The rest of the target keeps what it showed.
        const std::int64_t columns = std::min<std::int64_t>(lastColumn, static_cast<std::int64_t>(decoded - rowStart));
        std::uint8_t* out = target.Bits() + static_cast<std::size_t>(row) * static_cast<std::size_t>(target.Stride());
        for (std::int64_t i = firstColumn; i < columns; ++i)
            out[left + i] = transform(pixels[rowStart + static_cast<std::size_t>(i)]);
    }
}

}  // namespace

void DrawPcx(const PcxImage& image, DibBitmap& target, int x, int y) {
    DrawPixels(image, target, x, y, [](std::uint8_t v) { return v; });
}

// Index 0 is mapped and written like the others, so no pixel of the picture is transparent.
void DrawPcxMapped(const PcxImage& image, DibBitmap& target, int x, int y, ColorMap map) {
    DrawPixels(image, target, x, y, [map](std::uint8_t v) { return map[v]; });
}

}  // namespace kq
