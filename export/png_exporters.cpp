/*
 * Writes exported frames as PNG files, either one per frame or as a sheet with a JSON description.
 * PngExporter only gives SequenceExporter a frame encoder, while SheetExporter gathers frames
 * itself. For a sheet, Begin opens a direction, AddFrame stores its cells and End closes it; the
 * sheet is written once enough directions are done. Until then cells_ and pictures_ grow in step,
 * and cell i's pixels are found by i alone.
 */
#include "export/png_exporters.h"

#include <cerrno>
#include <cstdio>

#include "export/export_files.h"
#include "platform/files.h"
#include "sprites/dib_bitmap.h"

namespace kq {

namespace {

std::vector<std::uint8_t> EncodePngFrame(const PictureBox& box, int, int, std::span<const std::uint8_t, 768> rgb,
                                         int transparent) {
    // The encoder refuses a size of 0, so an empty box becomes one pixel of index 0.
    const int width = std::max(box.width, 1);
    const int height = std::max(box.height, 1);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
    for (int row = 0; row < box.height; ++row)
        for (int column = 0; column < box.width; ++column)
            pixels[static_cast<std::size_t>(row) * width + column] = box.At(column, row);
    // The box's place in the picture goes with it, so an import can put
    // the frame back around the sprite's origin.
    const PngOffset offset{box.x, box.y};
    return EncodeIndexedPng(width, height, pixels, rgb, transparent ? 0 : -1, &offset);
}

}  // namespace

PngExporter::PngExporter()
    : SequenceExporter({.folderSuffix = "_png", .extension = ".png", .encode = EncodePngFrame}) {}

// The first direction fixes the file name and the cell size and clears the last sheet; later ones
// must have the same size, because all cells share one grid. Direction 5 alone ends in
// "_sheet/05", several together in "_sheet/all".
Status SheetExporter::Begin(const std::string& path, int width, int height, int, int, int, int frameCount,
                         int direction) {
    if (directionsDone_ == 0) {
        char number[16];
        std::snprintf(number, sizeof number, "/%02d", direction);
        name_ = ExportStem(path) + "_sheet" + (directionsWanted_ > 0 ? std::string("/all") : std::string(number));
        cellWidth_ = std::max(width, 1);
        cellHeight_ = std::max(height, 1);
        cells_.clear();
        pictures_.clear();
        rows_ = 0;
        columns_ = 0;
    } else if (width != cellWidth_ || height != cellHeight_) {
        return Fault{.kind = FaultKind::BadInput, .file = name_ + ".png",
                     .detail = "direction " + std::to_string(direction) + " is not the size of the sheet's cells"};
    }
    currentDirection_ = direction;
    frameInDirection_ = 0;
    // The widest direction sets the columns; AddFrame raises the number if more frames come than
    // were announced.
    columns_ = std::max(columns_, frameCount);
    return {};
}

void SheetExporter::SetColor(int index, int red, int green, int blue) { StoreRgb(rgb_, index, red, green, blue); }

void SheetExporter::SetOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
}

void SheetExporter::AddFrame(int x, int y, int width, int height, const DibBitmap& picture, int, int transparent,
                             int) {
    // The sheet has one transparency setting, so the last frame's value holds for all.
    transparent_ = transparent;
    // The place in the sheet comes from directionsDone_, not from the direction's number, so
    // exporting only direction 5 still gives a single row.
    Cell cell{currentDirection_, frameInDirection_, directionsDone_, frameInDirection_, x, y, width, height};
    cells_.push_back(cell);
    columns_ = std::max(columns_, frameInDirection_ + 1);
    ++frameInDirection_;
    const std::size_t start = pictures_.size();
    // Grows by a full cell even when the picture turns out invalid; otherwise the pixels of later
    // frames would no longer match their cells.
    pictures_.resize(start + static_cast<std::size_t>(cellWidth_) * cellHeight_, 0);
    if (!picture.Valid()) return;
    // A picture larger than the cell is cut off at its right and bottom; a smaller one leaves
    // index 0 around it.
    const int w = std::min(picture.Width(), cellWidth_);
    const int h = std::min(picture.Height(), cellHeight_);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* from = picture.Bits() + static_cast<std::size_t>(row) * picture.Stride();
        std::copy(from, from + w, pictures_.begin() + static_cast<std::ptrdiff_t>(start + row * cellWidth_));
    }
}

// With directionsWanted_ at 0 each direction gets its own sheet; with 4, the first three calls
// only count and the fourth writes. Setting the count back to 0 makes the next Begin start a new
// sheet.
void SheetExporter::End() {
    ++directionsDone_;
    rows_ = directionsDone_;
    if (directionsWanted_ > 0 && directionsDone_ < directionsWanted_) return;
    Write();
    directionsDone_ = 0;
}

std::string SheetExporter::Json() const {
    std::string json;
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\n  \"image\": \"%s\",\n  \"cell\": {\"width\": %d, \"height\": %d},\n"
                  "  \"columns\": %d,\n  \"rows\": %d,\n  \"anchor\": {\"x\": %d, \"y\": %d},\n  \"frames\": [",
                  "", cellWidth_, cellHeight_, columns_, rows_, originX_, originY_);
    json = line;
    // The image is named by its file name only, beside the JSON file.
    const std::string image = ImageName().substr(ImageName().rfind('/') + 1);
    // The name goes in as a string, so its length isn't bound by the 256 bytes of `line`.
    json.replace(json.find("\"\""), 2, "\"" + image + "\"");
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const Cell& c = cells_[i];
        // The cell's x and y are pixels in the sheet: column 3 of cells 40 wide starts at x = 120.
        // The box keeps the values AddFrame was given.
        std::snprintf(line, sizeof line,
                      "%s\n    {\"direction\": %d, \"frame\": %d, \"cell\": {\"column\": %d, \"row\": %d, \"x\": %d, "
                      "\"y\": %d}, \"box\": {\"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d}}",
                      i ? "," : "", c.direction, c.frame, c.column, c.row, c.column * cellWidth_, c.row * cellHeight_,
                      c.x, c.y, c.width, c.height);
        json += line;
    }
    json += cells_.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}

void SheetExporter::Write() {
    const int columns = std::max(columns_, 1);
    const int rows = std::max(rows_, 1);
    const std::size_t sheetWidth = static_cast<std::size_t>(columns) * cellWidth_;
    // Starts as index 0, which is what stays in the unused cells of a direction with fewer frames.
    std::vector<std::uint8_t> sheet(sheetWidth * static_cast<std::size_t>(rows) * cellHeight_, 0);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const Cell& c = cells_[i];
        const std::uint8_t* from = pictures_.data() + i * static_cast<std::size_t>(cellWidth_) * cellHeight_;
        // Copies the cell row by row, as its rows lie a sheet width apart. With 10 x 8 cells in 3
        // columns, pixel row 4 of the cell at row 1, column 2 starts at (8 + 4) * 30 + 20 = 380.
        for (int row = 0; row < cellHeight_; ++row)
            std::copy(from + static_cast<std::size_t>(row) * cellWidth_,
                      from + static_cast<std::size_t>(row + 1) * cellWidth_,
                      sheet.begin() + static_cast<std::ptrdiff_t>(
                                          (static_cast<std::size_t>(c.row) * cellHeight_ + row) * sheetWidth +
                                          static_cast<std::size_t>(c.column) * cellWidth_));
    }
    const std::vector<std::uint8_t> png =
        EncodeIndexedPng(static_cast<int>(sheetWidth), rows * cellHeight_, sheet, rgb_, transparent_ ? 0 : -1);
    const std::string json = Json();
    // The picture and its description land together, or neither.
    FileBatchPart& files = StartFiles();
    // An empty result is the encoder's failure; the JSON is then not tried either.
    WriteResult result = png.empty() ? WriteResult::NotWritten : WriteWholeFile(files, ImageName(), png);
    if (result == WriteResult::Written)
        result = WriteWholeFile(files, JsonName(),
                                std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    // Taken before DropFiles and the report, whose own calls may change errno.
    int error = errno;
    if (result != WriteResult::Written) {
        DropFiles();
    } else if (!FinishFiles()) {
        error = errno;
        result = WriteResult::NotWritten;
    }
    if (result != WriteResult::Written) {
        ReportWriteResult(result, error);
        // The fault names the picture even when it was the JSON that couldn't be written.
        MarkFailed(WriteFault(result, error, ImageName()));
    }
}

}  // namespace kq
