#include "export/sequence_exporters.h"

#include <cerrno>

#include "export/export_files.h"
#include "platform/files.h"
#include "sprites/dib_bitmap.h"

namespace kq {

namespace {

// Stores the low byte first. A negative value goes in as two's complement, so a box at x = -2
// gives FE FF.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, int value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::uint8_t PictureBox::At(int column, int row) const {
    const int px = x + column;
    const int py = y + row;
    // The test is made on the position in the picture, not in the box: with x = -3, column 2 is at
    // px -1 and reads as 0, and column 3 is the first real pixel.
    if (!picture || !picture->Valid() || px < 0 || py < 0 || px >= picture->Width() || py >= picture->Height())
        return 0;
    return picture->Bits()[static_cast<std::size_t>(py) * picture->Stride() + px];
}

// offset size  value
//   0     1    0x0A manufacturer
//   1     1    5 version
//   2     1    1 run-length coding
//   3     1    8 bits per pixel
//   4     8    box minimum x, y and maximum x, y
//  12     4    picture width and height (the resolution fields)
//  16    48    16-colour palette, zero
//  64     1    0
//  65     1    1 plane
//  66     2    bytes per line: the box width
//  68     2    1 colour palette
//  70    58    0
// 128          pixels; then 0x0C and 768 bytes red, green, blue
std::vector<std::uint8_t> EncodePcx(const PictureBox& box, int pictureWidth, int pictureHeight,
                                    std::span<const std::uint8_t, 768> rgb) {
    const int width = std::max(box.width, 0);
    const int height = std::max(box.height, 0);
    std::vector<std::uint8_t> out(128, 0);
    // The worst case is two bytes for every pixel; 769 is the 0x0C mark and the 768 colour bytes.
    out.reserve(128 + static_cast<std::size_t>(width) * height * 2 + 769);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    Put16(out, 4, box.x);
    Put16(out, 6, box.y);
    Put16(out, 8, box.x + width - 1);
    Put16(out, 10, box.y + height - 1);
    Put16(out, 12, pictureWidth);
    Put16(out, 14, pictureHeight);
    out[65] = 1;
    Put16(out, 66, width);
    Put16(out, 68, 1);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const std::uint8_t p = box.At(column, row);
            // A byte with both top bits set would be read as a run count, so such a pixel gets a
            // count of 1 before it: 0xC5 becomes C1 C5, while 0x3F stays one byte. Equal
            // neighbours are not joined into longer runs.
            if ((p & 0xC0) == 0xC0) out.push_back(0xC1);
            out.push_back(p);
        }
    out.push_back(0x0C);
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

// offset size  value
//   0     2    "BM"
//   2     4    file size
//  10     4    pixel offset: 14 + 40 + 1024
//  14     4    40, information header size
//  18     8    width, height (positive: bottom-up)
//  26     4    1 plane, 8 bits
//  30     4    0, no compression
//  34     4    image size: stride x height
//  46     4    256 colours used
//  54  1024    blue, green, red, 0 per entry; then the rows, bottom first
std::vector<std::uint8_t> EncodeBmp(const DibBitmap& picture, std::span<const std::uint8_t, 1024> bgrx) {
    const int width = picture.Valid() ? picture.Width() : 0;
    const int height = picture.Valid() ? picture.Height() : 0;
    // File rows are padded to a multiple of 4 bytes with the zeros already in the vector: width 5
    // gives 8, and 8 stays 8. A 5 x 3 picture thus has 24 image bytes and a file of 1078 + 24 =
    // 1102.
    const std::uint32_t stride = static_cast<std::uint32_t>((width + 3) & ~3);
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    constexpr std::uint32_t Offset = 14 + 40 + 1024;
    std::vector<std::uint8_t> out(Offset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, Offset + imageSize);
    Put32(out, 10, Offset);
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<std::uint32_t>(width));
    Put32(out, 22, static_cast<std::uint32_t>(height));
    Put16(out, 26, 1);
    Put16(out, 28, 8);
    Put32(out, 34, imageSize);
    Put32(out, 46, 256);
    std::copy(bgrx.begin(), bgrx.end(), out.begin() + 54);
    for (int row = 0; row < height; ++row) {
        // The picture's last row is copied first. Reading uses the picture's stride and writing
        // the file's, as the two need not agree.
        const std::uint8_t* source = picture.Bits() + static_cast<std::size_t>(height - 1 - row) * picture.Stride();
        std::copy(source, source + width, out.begin() + Offset + static_cast<std::size_t>(row) * stride);
    }
    return out;
}

Status SequenceExporter::Begin(const std::string& path, int width, int height, int, int, int, int, int direction) {
    folder_ = ExportFolder(path, format_.folderSuffix, direction);
    StartFiles().MakeFolders(folder_);
    reported_ = false;
    counter_ = 0;
    pictureWidth_ = width;
    pictureHeight_ = height;
    rgb_.fill(0);
    return {};
}

void StoreRgb(std::array<std::uint8_t, 768>& rgb, int index, int red, int green, int blue) {
    if (index < 0 || index > 255) return;
    // Index 2 fills bytes 6 to 8. A value outside 0 to 255 keeps only its low 8 bits.
    rgb[3 * index] = static_cast<std::uint8_t>(red);
    rgb[3 * index + 1] = static_cast<std::uint8_t>(green);
    rgb[3 * index + 2] = static_cast<std::uint8_t>(blue);
}

void SequenceExporter::SetColor(int index, int red, int green, int blue) { StoreRgb(rgb_, index, red, green, blue); }

void SequenceExporter::AddFrame(int x, int y, int width, int height, const DibBitmap& picture, int, int transparent,
                                int) {
    const std::vector<std::uint8_t> bytes =
        format_.encode({&picture, x, y, width, height}, pictureWidth_, pictureHeight_, rgb_, transparent);
    if (reported_ || Files().Failed()) return;  // reported at the first frame that failed
    FileBatchPart& frames = Files();
    const std::optional<std::size_t> file = frames.Open(NumberedFile(folder_, counter_++, format_.extension));
    if (file && frames.Append(*file, bytes) && frames.Close(*file)) return;
    ReportFailure(file ? WriteResult::NotWritten : WriteResult::NotCreated, errno);
}

void SequenceExporter::ReportFailure(WriteResult result, int errorNumber) {
    // One report per export, not one per frame.
    if (!reported_) ReportWriteResult(result, errorNumber);
    reported_ = true;
    // The sequence's folder: where its frames could not be written.
    MarkFailed(WriteFault(result, errorNumber, folder_));
}

void SequenceExporter::End() {
    // A sequence cut short leaves neither its new frames nor its folders,
    // and the frames of an earlier export stay whole.
    if (reported_) {
        DropFiles();
        return;
    }
    if (!FinishFiles()) ReportFailure(WriteResult::NotWritten, errno);
}

namespace {

std::vector<std::uint8_t> EncodePcxFrame(const PictureBox& box, int pictureWidth, int pictureHeight,
                                         std::span<const std::uint8_t, 768> rgb, int) {
    return EncodePcx(box, pictureWidth, pictureHeight, rgb);
}

std::vector<std::uint8_t> EncodeBmpFrame(const PictureBox& box, int, int, std::span<const std::uint8_t, 768> rgb, int) {
    std::array<std::uint8_t, 1024> bgrx{};
    for (int i = 0; i < 256; ++i) {
        // Red and blue change places, and the fourth byte of each entry keeps the 0 it was
        // initialised with.
        bgrx[4 * i] = rgb[3 * i + 2];
        bgrx[4 * i + 1] = rgb[3 * i + 1];
        bgrx[4 * i + 2] = rgb[3 * i];
    }
    return EncodeBmp(*box.picture, bgrx);
}

}  // namespace

PcxExporter::PcxExporter()
    : SequenceExporter({.folderSuffix = "_pcx", .extension = ".pcx", .encode = EncodePcxFrame}) {}

BmpExporter::BmpExporter()
    : SequenceExporter({.folderSuffix = "_bmp", .extension = ".bmp", .encode = EncodeBmpFrame}) {}

}  // namespace kq
