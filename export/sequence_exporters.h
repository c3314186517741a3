#pragma once
// Numbered picture files, one per exported frame, in a folder per
// direction: "<stem>_pcx/03/000.pcx", "<stem>_bmp/03/000.bmp",
// "<stem>_png/03/000.png". PCX and PNG files hold the frame's box, BMP files
// the whole picture. The frames of a direction are written beside their
// names and take their places together when the direction is done; a frame
// that cannot be written is reported once, and then none of the direction's
// new frames is kept (the files of an earlier export stay as they were).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "export/exporter.h"

namespace kq {

// A rectangle of an 8-bit picture; positions outside the picture read as 0.
struct PictureBox {
    const DibBitmap* picture = nullptr;
    int x = 0, y = 0, width = 0, height = 0;

    std::uint8_t At(int column, int row) const;  // relative to the box
};

// Entry `index` of a table of 256 red, green, blue triples; other indexes
// are passed over.
void StoreRgb(std::array<std::uint8_t, 768>& rgb, int index, int red, int green, int blue);

// 8-bit PCX: header with the box and the picture size, every pixel of 0xC0
// or more as 0xC1 and its value, then 0x0C and the colours red, green, blue.
std::vector<std::uint8_t> EncodePcx(const PictureBox& box, int pictureWidth, int pictureHeight,
                                    std::span<const std::uint8_t, 768> rgb);
// 8-bit BMP of the whole picture, rows bottom-up, colours blue, green, red, 0.
std::vector<std::uint8_t> EncodeBmp(const DibBitmap& picture, std::span<const std::uint8_t, 1024> bgrx);

// What a sequence's format adds: its folder suffix and extension ("_pcx"
// and ".pcx" and the like), and the file of one frame: the box, in a picture
// of the export's size, with the export's colours.
struct SequenceFormat {
    const char* folderSuffix = "";
    const char* extension = "";
    std::vector<std::uint8_t> (*encode)(const PictureBox& box, int pictureWidth, int pictureHeight,
                                        std::span<const std::uint8_t, 768> rgb, int transparent) = nullptr;
};

class SequenceExporter : public Exporter {
public:
    explicit SequenceExporter(const SequenceFormat& format) : format_(format) {}

    Status Begin(const std::string& path, int width, int height, int colors, int bitsPerColor, int background,
              int frameCount, int direction) override;
    void SetColor(int index, int red, int green, int blue) override;
    void AddFrame(int x, int y, int width, int height, const DibBitmap& picture, int background, int transparent,
                  int delay) override;
    void End() override;

    const std::string& Folder() const { return folder_; }

private:
    void ReportFailure(WriteResult result, int errorNumber);

    SequenceFormat format_;
    std::string folder_;
    int counter_ = 0;
    int pictureHeight_ = 0;
    int pictureWidth_ = 0;
    std::array<std::uint8_t, 768> rgb_{};  // red, green, blue per entry
    // The frames of one sequence land together, or none of them: after a
    // failure (reported once) the sequence's files are dropped at End.
    bool reported_ = false;
};

class PcxExporter : public SequenceExporter {
public:
    PcxExporter();
};

class BmpExporter : public SequenceExporter {
public:
    BmpExporter();
};

}  // namespace kq
