/*
 * Gives the export tests two ways to see what was exported. CapturingExporter stands in for a real
 * writer: it logs the calls in order and keeps their arguments in public fields, which a test
 * reads once the driver has returned. ReadGif takes the other side and turns a file on disk into
 * plain structs, with nothing of giflib's left to free. A file that cannot be opened or decoded
 * comes back with ok false and no images.
 */
#pragma once
// What the export tests share: a writer that keeps what the driver hands it,
// and an independent GIF reader (giflib) for the files the GIF writer makes.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "export/exporter.h"
#include "sprites/dib_bitmap.h"
#include "tests/viewers/viewer_host.h"

namespace kq::test {

// Every call the driver makes, with a copy of each picture.
class CapturingExporter : public Exporter {
public:
    // The box is what the driver asked for; pictureWidth and pictureHeight are the bitmap's own
    // size, which may differ from it.
    struct Frame {
        int x, y, width, height;
        int background, transparent, delay;
        int pictureWidth, pictureHeight;
        std::vector<std::uint8_t> pixels;  // pictureWidth x pictureHeight, no padding

        // Unchecked: px must be below pictureWidth and py below pictureHeight. In a picture 3
        // wide, At(1, 2) reads pixels[7].
        std::uint8_t At(int px, int py) const { return pixels[static_cast<std::size_t>(py) * pictureWidth + px]; }
        Picture Rows() const {
            Picture rows;
            for (int j = 0; j < pictureHeight; ++j) {
                std::string row;
                for (int i = 0; i < pictureWidth; ++i) row += CharOf(At(i, j));
                rows.push_back(row);
            }
            return rows;
        }
    };

    Status Begin(const std::string& path_, int width_, int height_, int colors_, int bits_, int background_,
                 int frameCount_, int direction_) override {
        calls.push_back("Begin");
        path = path_;
        width = width_;
        height = height_;
        colors = colors_;
        bits = bits_;
        background = background_;
        frameCount = frameCount_;
        direction = direction_;
        // Refusal comes after the recording, so a refused Begin still shows in calls with its
        // arguments.
        if (refuse) return Fault{.kind = FaultKind::Io, .file = path_, .detail = "refused"};
        return {};
    }
    void SetColor(int index, int red, int green, int blue) override {
        // A run of SetColor calls makes one entry, so Begin, 256 colours and a frame read as
        // Begin, SetColor, AddFrame; colorCalls keeps the real number.
        if (calls.empty() || calls.back() != "SetColor") calls.push_back("SetColor");
        ++colorCalls;
        // An index outside the table is counted but not stored, which keeps the write inside
        // palette.
        if (index >= 0 && index < 256) palette[index] = (red << 16) | (green << 8) | blue;
    }
    void AddFrame(int x, int y, int w, int h, const DibBitmap& picture, int bg, int transparent, int delay) override {
        calls.push_back("AddFrame");
        Frame f{x, y, w, h, bg, transparent, delay, picture.Width(), picture.Height(), {}};
        // Rows are stepped by Stride and cut at Width, which drops the bitmap's row padding. The
        // copy keeps the frame valid whatever later happens to the bitmap.
        for (int j = 0; j < picture.Height(); ++j)
            for (int i = 0; i < picture.Width(); ++i) f.pixels.push_back(picture.Bits()[j * picture.Stride() + i]);
        frames.push_back(std::move(f));
    }
    void End() override { calls.push_back("End"); }
    void SetOrigin(int x, int y) override {
        originX = x;
        originY = y;
    }

    // Set it before the driver runs to see how a failed Begin is handled.
    bool refuse = false;
    std::vector<std::string> calls;
    std::string path;
    int width = 0, height = 0, colors = 0, bits = 0, background = 0, frameCount = 0, direction = 0;
    int colorCalls = 0;
    int originX = 0, originY = 0;
    std::uint32_t palette[256] = {};
    std::vector<Frame> frames;
};

// A GIF file as giflib reads it.
struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    // -1 stays where the image had no graphic control block; for transparentIndex it is also
    // giflib's value for no transparent colour.
    int delay = -1, disposal = -1, transparentIndex = -1;
    bool userInput = false;
    std::vector<std::uint8_t> pixels;
};
struct GifFile {
    bool ok = false;
    std::string version;  // "GIF87a"
    int width = 0, height = 0, background = 0;
    int colors = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    bool loops = false;
    int loopCount = -1;
    std::vector<GifImage> images;
};

inline GifFile ReadGif(const std::string& path) {
    GifFile out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return out;
    if (DGifSlurp(gif) != GIF_OK) {
        // A failed read still leaves an open handle, so it is closed on this path too.
        DGifCloseFile(gif, &error);
        return out;
    }
    out.ok = true;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.background = gif->SBackGroundColor;
    if (gif->SColorMap) {
        out.colors = gif->SColorMap->ColorCount;
        for (int i = 0; i < out.colors; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            out.palette.push_back((std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue);
        }
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& s = gif->SavedImages[i];
        GifImage image;
        image.left = s.ImageDesc.Left;
        image.top = s.ImageDesc.Top;
        image.width = s.ImageDesc.Width;
        image.height = s.ImageDesc.Height;
        image.pixels.assign(s.RasterBits, s.RasterBits + static_cast<std::size_t>(image.width) * image.height);
        for (int e = 0; e < s.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = s.ExtensionBlocks[e];
            if (block.Function == GRAPHICS_EXT_FUNC_CODE) {
                GraphicsControlBlock gcb;
                DGifExtensionToGCB(block.ByteCount, block.Bytes, &gcb);
                image.delay = gcb.DelayTime;
                image.disposal = gcb.DisposalMode;
                image.transparentIndex = gcb.TransparentColor;
                image.userInput = gcb.UserInputFlag;
            }
            // giflib keeps each sub-block as an extension block of its own, so the loop data is
            // the block after the name. Its bytes 1 and 2 are the count, low byte first: 44, 1
            // gives 300, and 0 means loop for ever.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" && e + 1 < s.ExtensionBlockCount) {
                const ExtensionBlock& data = s.ExtensionBlocks[e + 1];
                if (data.ByteCount >= 3) {
                    out.loops = true;
                    out.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
                }
            }
        }
        out.images.push_back(std::move(image));
    }
    // Closing frees the colour map, rasters and extension blocks, so everything must have been
    // copied by now.
    DGifCloseFile(gif, &error);
    return out;
}

}  // namespace kq::test
