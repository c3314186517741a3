/*
 * Decodes a Windows bitmap held in memory into a picture with its top row first. Both constructors
 * settle bytes_ and size_ and then call Read, which takes the header, checks it, reads the colour
 * table and then the pixels. That order matters, because the later steps do arithmetic that
 * CheckHeader has shown cannot wrap or run outside the file. The first fault met is the one kept
 * in problem_. Damage found in the colour table or the pixels does not discard what could be
 * decoded, so a caller may have both a picture and a fault.
 */
#include "sprites/bmp_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/byte_reader.h"
#include "platform/saved_file.h"

namespace kq {

namespace {

constexpr std::uint32_t Uncompressed = 0;
constexpr std::uint32_t RunLength8 = 1;
constexpr std::uint32_t RunLength4 = 2;
// One byte of 1-bit pixels is 8 pixels, a run of two bytes at most 255: no
// file can justify a larger picture per byte it holds, whatever its header
// claims.
constexpr std::uint64_t MaxPictureBytesPerFileByte = 8;
// 255 pixels from two bytes is 127.5 per byte, rounded up to a whole number.
constexpr std::uint64_t MaxRunPixelsPerFileByte = 128;

bool Indexed(int bits) { return bits == 1 || bits == 4 || bits == 8; }

// Rounds a row up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
// units, so 32 bytes, of which the last 2 are padding.
std::uint64_t RowBytes(std::uint64_t width, int bits) {
    return (width * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
}

}  // namespace

// The size test covers every offset read below. The values are passed on unjudged; CheckHeader
// decides whether they make sense.
std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < BmpFileHeaderSize + BmpInfoHeaderSize) return std::nullopt;
    ByteReader r(bytes);
    BmpHeader h;
    h.signature[0] = r.U8();
    h.signature[1] = r.U8();
    // Bytes 2 to 9 are skipped. The fields from offset 10 then follow one another without a gap up
    // to offset 38, across the border between the two headers.
    r.Seek(10);
    h.pixelOffset = r.U32();
    h.infoSize = r.U32();
    h.width = r.I32();
    h.height = r.I32();
    h.planes = r.U16();
    h.bitsPerPixel = r.U16();
    h.compression = r.U32();
    h.imageSize = r.U32();
    r.Seek(46);
    h.colorsUsed = r.U32();
    return h;
}

// size_ is set after bytes_ and tests the block already moved in, so bytes_ must stay declared
// before size_. A null block counts as 0 bytes whatever size says.
BmpImage::BmpImage(MemBlock bytes, std::uint32_t size, std::string_view name)
    : bytes_(std::move(bytes)), size_(bytes_ ? size : 0) {
    Read(name);
}

BmpImage::BmpImage(std::span<const std::uint8_t> bytes, std::string_view name) {
    // A span too long for the 32-bit size_, or a copy that fails, leaves the image without bytes;
    // Read then reports it as too short for the headers.
    if (bytes.size() <= std::numeric_limits<std::uint32_t>::max()) {
        bytes_ = CopyToBlock(bytes.data(), bytes.size());
        if (bytes_) size_ = static_cast<std::uint32_t>(bytes.size());
    }
    Read(name);
}

void BmpImage::Read(std::string_view name) {
    // For a file too short to have headers, header_ keeps its zeros. CheckHeader tests the size
    // before it looks at any field, so the zeros are not mistaken for file contents.
    if (const auto header = ReadBmpHeader(Data())) header_ = *header;
    problem_ = CheckHeader();
    if (!problem_) {
        if (Indexed(header_.bitsPerPixel)) ReadColorTable();
        // A colour table fault is of kind Damaged and does not stop the pixels: the indexes are
        // still decoded, even when no palette could be made.
        if (!problem_ || problem_->kind == FaultKind::Damaged) ReadPixels();
    }
    // The steps above build their faults without the format or the file name, so both are handed
    // over here, after the last place that can set problem_.
    NameProblem(problem_, "BMP", name);
}

// The tests build on each other and must keep their order: the size first, then the information
// header's extent, then the fields that say how much picture there is.
std::optional<Fault> BmpImage::CheckHeader() const {
    const std::uint32_t smallest = BmpFileHeaderSize + BmpInfoHeaderSize;
    if (size_ < smallest)
        return MakeProblem(FaultKind::NotThisKind, "it holds %u bytes, fewer than the %u of a bitmap's headers",
                           size_, smallest);
    if (header_.signature[0] != 'B' || header_.signature[1] != 'M')
        return MakeProblem(FaultKind::NotThisKind, "it does not start with \"BM\"");
    if (header_.infoSize < BmpInfoHeaderSize)
        return MakeProblem(FaultKind::Unsupported,
                           "its information header is %u bytes; only headers of %u "
                           "bytes and more are read",
                           header_.infoSize, BmpInfoHeaderSize);
    // Written as a subtraction because infoSize + 14 could wrap for a huge claimed size. size_ is
    // at least 54 here, so the subtraction cannot wrap.
    if (header_.infoSize > size_ - BmpFileHeaderSize)
        return MakeProblem(FaultKind::Damaged,
                           "its information header of %u bytes runs past the end of the "
                           "file (%u bytes)",
                           header_.infoSize, size_);
    // The smallest 32-bit height is refused because its negation does not fit in an int, and
    // ReadPixels negates the height of top-down files.
    if (header_.width <= 0 || header_.height == 0 || header_.height == std::numeric_limits<std::int32_t>::min())
        return MakeProblem(FaultKind::Damaged, "its size %d x %d is not a picture", header_.width, header_.height);
    const int bits = header_.bitsPerPixel;
    if (!Indexed(bits) && bits != 24 && bits != 32)
        return MakeProblem(FaultKind::Unsupported,
                           "its pixels are %d bits deep; only 1, 4, 8, 24 and 32 bits are drawn", bits);
    // Each run-length method goes with one depth: method 1 with 8 bits, method 2 with 4 bits. Any
    // other pairing is refused just below.
    const bool runLength =
        (header_.compression == RunLength8 && bits == 8) || (header_.compression == RunLength4 && bits == 4);
    if (header_.compression != Uncompressed && !runLength)
        return MakeProblem(FaultKind::Unsupported,
                           "its %d-bit pixels are compressed by method %u; only uncompressed bitmaps and run-length "
                           "coded ones of 8 and 4 bits are drawn",
                           bits, header_.compression);
    // DecodeRunLength uses the height as it stands and counts rows from the bottom, so a negative
    // one must not get past here.
    if (runLength && header_.height < 0)
        return MakeProblem(FaultKind::Damaged,
                           "its run-length coded rows are said to be stored top-down, which the "
                           "format does not allow");
    const std::uint64_t height =
        static_cast<std::uint64_t>(header_.height < 0 ? -std::int64_t{header_.height} : std::int64_t{header_.height});
    // Measured as the decoded picture: one byte for an indexed pixel, four for the others. Both
    // sides are below 2^31, so even times 4 the product fits in 64 bits.
    const std::uint64_t pictureBytes = static_cast<std::uint64_t>(header_.width) * height * (Indexed(bits) ? 1 : 4);
    const std::uint64_t perByte = runLength ? MaxRunPixelsPerFileByte : MaxPictureBytesPerFileByte;
    // Stops a small file from asking for a huge allocation in ReadPixels. An uncompressed file of
    // 1000 bytes may claim 8 * 1000 + 4096 = 12096 picture bytes: 100 x 100 indexed pixels pass,
    // 200 x 100 do not. The 4096 leaves room for tiny files, and neither side may exceed 2^24.
    if (pictureBytes > perByte * size_ + 4096 || header_.width > 0x1000000 || height > 0x1000000)
        return MakeProblem(FaultKind::Damaged, "its %d x %llu pixels are more than its %u bytes can hold",
                           header_.width, static_cast<unsigned long long>(height), size_);
    return {};
}

// Makes the palette from as many entries as the file holds. A table claiming too many colours
// gives no palette at all; one cut off by the end of the file gives a shorter palette and a fault.
void BmpImage::ReadColorTable() {
    const std::uint32_t most = 1u << header_.bitsPerPixel;
    const std::uint32_t claimed = header_.colorsUsed == 0 ? most : header_.colorsUsed;
    if (claimed > most) {
        problem_ = MakeProblem(FaultKind::Damaged,
                               "its colour table claims %u colours, more than the %u of %d-bit "
                               "pixels",
                               claimed, most, header_.bitsPerPixel);
        return;
    }
    const std::uint64_t at = std::uint64_t{BmpFileHeaderSize} + header_.infoSize;
    // CheckHeader made sure that the information header ends inside the file, so at is no larger
    // than size_ and the difference cannot wrap. An entry cut in half is not counted.
    const std::uint64_t held = (size_ - at) / PaletteEntryBytes;
    colorCount_ = static_cast<int>(std::min<std::uint64_t>(claimed, held));
    if (colorCount_ < static_cast<int>(claimed))
        problem_ = MakeProblem(FaultKind::Damaged,
                               "its colour table of %u entries at offset %llu runs past the "
                               "end of the file (%u bytes)",
                               claimed, static_cast<unsigned long long>(at), size_);
    palette_.reset(new Palette(Data().subspan(static_cast<std::size_t>(at)), colorCount_));
}

// Fills picture_ with what the file holds. A fault already set by the colour table is kept in
// preference to one found here.
void BmpImage::ReadPixels() {
    const int bits = header_.bitsPerPixel;
    const bool bottomUp = header_.height > 0;
    const int width = header_.width;
    const int height = bottomUp ? header_.height : -header_.height;
    if (header_.pixelOffset >= size_) {
        if (!problem_)
            problem_ = MakeProblem(FaultKind::Damaged,
                                   "its pixel data offset %u lies beyond the end of the file "
                                   "(%u bytes)",
                                   header_.pixelOffset, size_);
        return;
    }
    // 1-bit and 4-bit pixels are widened to one byte each, and 24-bit ones to four bytes, so two
    // picture depths cover all five file depths.
    picture_.reset(new DibBitmap(width, height, Indexed(bits) ? 8 : 32));
    if (!picture_->Valid()) {
        if (!problem_) problem_ = picture_->Problem();
        // With picture_ null again, Picture() returns null and Width() and Height() return 0.
        picture_.reset();
        return;
    }
    // Must come before decoding: rows the file lacks and pixels that run-length codes jump over
    // are not written later and keep this 0.
    picture_->Fill(0);
    if (header_.compression != Uncompressed) {
        DecodeRunLength();
        return;
    }
    const std::uint64_t rowBytes = RowBytes(static_cast<std::uint64_t>(width), bits);
    const std::uint64_t available = size_ - header_.pixelOffset;
    // The last row needs only its pixels, not its padding.
    const std::uint64_t lastRowBytes = (static_cast<std::uint64_t>(width) * bits + 7) / 8;
    // Counts the rows present. At 10 pixels of 24 bits a row takes 32 bytes and the last one 30:
    // 94 bytes give (94 - 30) / 32 + 1 = 3 rows, 93 bytes give 2. The test before the division
    // keeps the unsigned subtraction from wrapping.
    std::uint64_t rows = available >= lastRowBytes ? (available - lastRowBytes) / rowBytes + 1 : 0;
    if (rows < static_cast<std::uint64_t>(height)) {
        if (!problem_)
            problem_ = MakeProblem(FaultKind::Damaged, "its pixel data ends after %llu of its %d rows",
                                   static_cast<unsigned long long>(rows), height);
    } else {
        // Bytes beyond the last row are ignored; without this limit the loop would write past the
        // picture.
        rows = static_cast<std::uint64_t>(height);
    }
    const std::uint8_t* data = bytes_.get() + header_.pixelOffset;
    for (std::uint64_t k = 0; k < rows; ++k) {
        const std::uint8_t* in = data + k * rowBytes;
        // In a bottom-up file the first stored row is the lowest: with height 3, rows 0, 1, 2 of
        // the file go to rows 2, 1, 0.
        const std::uint64_t row = bottomUp ? static_cast<std::uint64_t>(height) - 1 - k : k;
        std::uint8_t* out = picture_->Bits() + row * static_cast<std::uint64_t>(picture_->Stride());
        for (int x = 0; x < width; ++x) {
            switch (bits) {
                case 1:
                    // The leftmost pixel is the highest bit of its byte: x = 0 shifts by 7, x = 7
                    // by 0.
                    out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
                    break;
                case 4:
                    // An even x takes the high half of the byte, an odd x the low half.
                    out[x] = (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                    break;
                case 8:
                    out[x] = in[x];
                    break;
                case 24:
                    // The file stores blue, green, red; they land in the low three bytes in that
                    // order and the fourth byte is 0.
                    StoreLe32(out + 4 * x,
                              static_cast<std::uint32_t>(in[3 * x]) | (in[3 * x + 1] << 8) | (in[3 * x + 2] << 16));
                    break;
                default:
                    // The fourth byte is cleared so that pixels from 32-bit files have the same
                    // form as those from 24-bit ones.
                    StoreLe32(out + 4 * x, LoadLe32(in + 4 * x) & 0x00FFFFFF);
                    break;
            }
        }
    }
}

// Rows from the bottom up: runs of one index (4 bits: two alternating
// indexes), escapes for the end of a row, the end of the picture, a jump
// right and up, and literal pixels padded to 16 bits. Pixels no code
// reaches stay index 0; codes after the top row are reported.
void BmpImage::DecodeRunLength() {
    const bool four = header_.compression == RunLength4;
    const int width = header_.width;
    const int height = header_.height;
    ByteReader r(Data().subspan(header_.pixelOffset));
    std::int64_t x = 0;
    std::int64_t y = 0;  // rows counted from the bottom
    // Encoders write the padding pixels of odd rows too: what reaches past
    // the right edge is dropped without complaint.
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height)
            picture_
                ->Bits()[static_cast<std::size_t>(height - 1 - y) * picture_->Stride() + static_cast<std::size_t>(x)] =
                index;
        // x moves on even for a dropped pixel, so that a jump later in the same row counts from
        // the position the codes have reached.
        ++x;
    };
    auto fail = [&](Fault problem) {
        if (!problem_) problem_ = std::move(problem);
    };
    while (true) {
        // End-of-row codes and jumps both raise y, so this is tested before each code. Data that
        // stops here without an end code is accepted.
        if (y >= height) {
            // Past the last row only the end code may follow.
            if (r.Remaining() >= 2 && !(r.U8() == 0 && r.U8() == 1))
                fail(MakeProblem(FaultKind::Damaged, "its run-length data goes on past the top row of the picture"));
            break;
        }
        if (r.Remaining() < 2) {
            fail(MakeProblem(FaultKind::Damaged, "its run-length data ends in row %lld of %d",
                             static_cast<long long>(height - y), height));
            break;
        }
        const std::uint8_t count = r.U8();
        const std::uint8_t value = r.U8();
        if (count > 0) {
            // With 4 bits the two halves of the byte take turns, high half first: count 5 with
            // value 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (r.Remaining() < 2) {
                fail(MakeProblem(FaultKind::Damaged, "its run-length data ends inside a jump"));
                break;
            }
            x += r.U8();
            y += r.U8();
        } else {
            // Here value is a count of pixels, 3 or more. Five 4-bit pixels take (5 + 1) / 2 = 3
            // bytes, an odd number, so one padding byte follows. Padding missing at the very end
            // of the data is tolerated.
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            const std::span<const std::uint8_t> literal = r.Bytes(bytes);
            if ((bytes & 1) && r.Remaining() > 0) r.Skip(1);
            // Must precede the loop, which indexes literal by the promised count. None of a
            // cut-off literal is drawn.
            if (literal.size() < bytes) {
                fail(MakeProblem(FaultKind::Damaged, "its run-length data ends inside %d literal pixels", value));
                break;
            }
            for (int i = 0; i < value; ++i)
                put(four ? ((i & 1) ? literal[i / 2] & 0x0F : literal[i / 2] >> 4) : literal[i]);
        }
    }
}

Status BmpImage::Save(std::string_view path) const {
    // Having bytes is the sole condition: a file with a fault in problem_ can still be saved as it
    // was loaded.
    if (!bytes_)
        return Fault{.kind = FaultKind::BadInput, .format = "BMP", .file = std::string(path), .detail = "there are no bytes to save"};
    return WriteFileReplacing(path, Data());
}

void CopyPicture(const DibBitmap& source, DeviceContext& dc, DibBitmap& target, int x, int y) {
    source.CopyInto(target, dc, x, y);
}

}  // namespace kq
