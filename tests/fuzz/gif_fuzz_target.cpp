// Fuzz target for the import's GIF reader (ReadGifPictures). What it hands
// back must keep its promises (one whole screen a picture, indexes inside
// the colour table, boxes inside the screen), and it is checked against two
// readings made without it:
//  * the file's blocks walked here byte by byte: a file read whole names as
//    many images as it gave pictures and ends in its trailer, and a refusal
//    for size names a screen or images that are too large;
//  * giflib's own whole-file reading (DGifSlurp), its images laid on a
//    screen here as their graphic control blocks say: every picture must
//    match, and a file giflib reads whole with every pixel inside its table
//    must not be refused.
// A small indexed picture is also written with the export's GIF encoder and
// read back.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "export/gif_encoder.h"
#include "export/import_picture.h"
#include "tests/fuzz/harness_checks.h"
#include "tests/fuzz/picture_fuzz_fault.h"

namespace {

using kq::ImportPicture;
using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void Fail(const char* what) { kq::PictureFuzzFault("gif", what); }

// Only inputs this small are read a second time by giflib and laid out
// here: larger ones test nothing more and would slow every run.
constexpr std::uint64_t ComparedPixels = std::uint64_t{1} << 18;
constexpr std::size_t RoundTripPixels = 4096;
// The libFuzzer binary passes inputs whose screens, one an image, add up to
// more pixels than this.
constexpr std::uint64_t PassedPixels = std::uint64_t{1} << 14;

// The file's blocks as the format lays them out.
struct GifLayout {
    bool screen = false;  // the signature and screen descriptor are whole
    int screenWidth = 0;
    int screenHeight = 0;
    std::size_t images = 0;       // image descriptors read whole
    std::uint64_t imageArea = 0;  // their width x height, added up
    bool emptyImage = false;      // one of no width or no height
    // An extension whose first sub-block is its end: DGifSlurp then reads
    // the next block's first byte as a sub-block of it.
    bool emptyExtension = false;
    bool trailer = false;
};

constexpr std::size_t Nowhere = static_cast<std::size_t>(-1);

// The position after the chain of sub-blocks starting at `at`, or Nowhere
// when the file ends first.
std::size_t SkipSubBlocks(Bytes bytes, std::size_t at) {
    while (at < bytes.size()) {
        const std::size_t length = bytes[at];
        at += 1 + length;
        if (length == 0) return at;
    }
    return Nowhere;
}

int U16At(Bytes bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }

GifLayout WalkGif(Bytes bytes) {
    GifLayout layout;
    if (bytes.size() < 13) return layout;
    layout.screen = true;
    layout.screenWidth = U16At(bytes, 6);
    layout.screenHeight = U16At(bytes, 8);
    std::size_t at = 13;
    if (bytes[10] & 0x80) at += std::size_t{3} << ((bytes[10] & 7) + 1);
    while (at < bytes.size()) {
        const std::uint8_t kind = bytes[at++];
        if (kind == 0x3B) {
            layout.trailer = true;
            break;
        }
        if (kind == 0x21) {
            if (at + 1 >= bytes.size()) break;
            if (bytes[at + 1] == 0) layout.emptyExtension = true;
            at = SkipSubBlocks(bytes, at + 1);  // past the label
            if (at == Nowhere) break;
            continue;
        }
        if (kind != 0x2C || at + 9 > bytes.size()) break;
        const int width = U16At(bytes, at + 4), height = U16At(bytes, at + 6);
        const std::uint8_t flags = bytes[at + 8];
        at += 9;
        if (flags & 0x80) at += std::size_t{3} << ((flags & 7) + 1);
        if (at > bytes.size()) break;
        ++layout.images;
        layout.imageArea += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        if (width == 0 || height == 0) layout.emptyImage = true;
        at = SkipSubBlocks(bytes, at + 1);  // past the LZW code size
        if (at == Nowhere) break;
    }
    return layout;
}

struct MemoryInput {
    Bytes bytes;
    std::size_t position = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(count > 0 ? static_cast<std::size_t>(count) : 0,
                                                input->bytes.size() - input->position);
    std::memcpy(out, input->bytes.data() + input->position, n);
    input->position += n;
    return static_cast<int>(n);
}

struct SlurpCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using Slurped = std::unique_ptr<GifFileType, SlurpCloser>;

// The whole file through DGifSlurp, or nothing when giflib refuses it.
Slurped Slurp(Bytes bytes, MemoryInput& input) {
    input = MemoryInput{bytes, 0};
    int error = 0;
    Slurped gif(DGifOpen(&input, ReadMemory, &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK) return nullptr;
    return gif;
}

// An image's graphic control, from the last well-formed control block
// before it (4 bytes; others say nothing).
struct Control {
    int transparent = -1;
    int disposal = 0;
};

Control ControlOf(const SavedImage& image) {
    Control control;
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function != GRAPHICS_EXT_FUNC_CODE || block.ByteCount != 4) continue;
        control.disposal = (block.Bytes[0] >> 2) & 7;
        control.transparent = (block.Bytes[0] & 1) ? block.Bytes[3] : -1;
    }
    return control;
}

const ColorMapObject* TableOf(const GifFileType& gif, const SavedImage& image) {
    return image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif.SColorMap;
}

// Whether every drawn pixel of every image names a colour of its table.
bool EveryPixelInItsTable(const GifFileType& gif) {
    for (int n = 0; n < gif.ImageCount; ++n) {
        const SavedImage& image = gif.SavedImages[n];
        const ColorMapObject* table = TableOf(gif, image);
        if (!table) return false;
        const Control control = ControlOf(image);
        const std::size_t count = static_cast<std::size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
        for (std::size_t i = 0; i < count; ++i) {
            const int value = image.RasterBits[i];
            if (value != control.transparent && value >= table->ColorCount) {
                const int x = image.ImageDesc.Left + static_cast<int>(i % image.ImageDesc.Width);
                const int y = image.ImageDesc.Top + static_cast<int>(i / image.ImageDesc.Width);
                if (x < gif.SWidth && y < gif.SHeight) return false;
            }
        }
    }
    return true;
}

// giflib's images laid on the screen one after another, each picture
// compared with the reader's.
HARNESS_UNTRACED void CompareWithGiflib(const GifFileType& gif, const std::vector<ImportPicture>& pictures) {
    if (static_cast<std::size_t>(gif.ImageCount) != pictures.size()) Fail("another number of images than giflib's");
    const int width = gif.SWidth, height = gif.SHeight;
    const std::size_t area = static_cast<std::size_t>(width) * height;
    bool ownTables = false;
    for (int n = 0; n < gif.ImageCount; ++n) ownTables = ownTables || gif.SavedImages[n].ImageDesc.ColorMap != nullptr;
    // The screen: each pixel's index (-1 where nothing is drawn) and its
    // colour, from the table of the image that drew it.
    std::vector<int> index(area, -1), savedIndex;
    std::vector<const GifColorType*> colour(area, nullptr), savedColour;
    for (int n = 0; n < gif.ImageCount; ++n) {
        const SavedImage& image = gif.SavedImages[n];
        const GifImageDesc& desc = image.ImageDesc;
        const ColorMapObject* table = TableOf(gif, image);
        const Control control = ControlOf(image);
        if (control.disposal == DISPOSE_PREVIOUS) {
            savedIndex = index;
            savedColour = colour;
        }
        for (int row = 0; row < desc.Height; ++row) {
            for (int column = 0; column < desc.Width; ++column) {
                const int x = desc.Left + column, y = desc.Top + row;
                if (x >= width || y >= height) continue;
                const int value = image.RasterBits[static_cast<std::size_t>(row) * desc.Width + column];
                if (value == control.transparent) continue;
                if (value >= table->ColorCount) Fail("a pixel past its colour table was taken");
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                index[at] = value;
                colour[at] = &table->Colors[value];
            }
        }

        const ImportPicture& picture = pictures[static_cast<std::size_t>(n)];
        if (picture.width != width || picture.height != height || picture.canvasWidth != width ||
            picture.canvasHeight != height || picture.x != 0 || picture.y != 0)
            Fail("a picture that is not the screen");
        if (picture.indexed == ownTables) Fail("indexed when an image has its own table, or the other way");
        if (picture.indexed) {
            if (picture.colorCount != std::min(table->ColorCount, 256)) Fail("another colour count");
            for (int i = 0; i < picture.colorCount; ++i) {
                const GifColorType& c = table->Colors[i];
                if (picture.rgb[3 * i] != c.Red || picture.rgb[3 * i + 1] != c.Green || picture.rgb[3 * i + 2] != c.Blue)
                    Fail("another colour table");
            }
            if (picture.indices.size() != area || picture.opaque.size() != area) Fail("indexes of another size");
            for (std::size_t i = 0; i < area; ++i) {
                if (picture.opaque[i] != (index[i] >= 0 ? 1 : 0)) Fail("another pixel drawn or left clear");
                if (picture.indices[i] != std::max(index[i], 0)) Fail("another index on the screen");
            }
        } else {
            if (picture.rgba.size() != 4 * area) Fail("colours of another size");
            for (std::size_t i = 0; i < area; ++i) {
                const std::uint8_t* p = &picture.rgba[4 * i];
                const GifColorType* c = colour[i];
                const bool same = c ? p[0] == c->Red && p[1] == c->Green && p[2] == c->Blue && p[3] == 255
                                    : p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
                if (!same) Fail("another colour on the screen");
            }
        }
        // An image its screen forgets, not covering the screen, is a box.
        const bool whole = desc.Left == 0 && desc.Top == 0 && desc.Left + desc.Width >= width &&
                           desc.Top + desc.Height >= height;
        const bool boxed = control.disposal == DISPOSE_BACKGROUND && !whole;
        if (picture.boxed != boxed) Fail("boxed when it should not be, or the other way");
        if (boxed) {
            const int left = std::min(desc.Left, width), top = std::min(desc.Top, height);
            if (picture.boxX != left || picture.boxY != top ||
                picture.boxWidth != std::min(desc.Left + desc.Width, width) - left ||
                picture.boxHeight != std::min(desc.Top + desc.Height, height) - top)
                Fail("another box");
        }

        if (control.disposal == DISPOSE_BACKGROUND) {
            for (int row = 0; row < desc.Height; ++row)
                for (int column = 0; column < desc.Width; ++column) {
                    const int x = desc.Left + column, y = desc.Top + row;
                    if (x >= width || y >= height) continue;
                    const std::size_t at = static_cast<std::size_t>(y) * width + x;
                    index[at] = -1;
                    colour[at] = nullptr;
                }
        } else if (control.disposal == DISPOSE_PREVIOUS) {
            index = savedIndex;
            colour = savedColour;
        }
    }
}

// What every picture promises, whatever the file.
HARNESS_UNTRACED void CheckPromises(const std::vector<ImportPicture>& pictures) {
    if (pictures.empty()) Fail("no picture and no fault");
    for (const ImportPicture& p : pictures) {
        if (p.width <= 0 || p.height <= 0) Fail("a picture of no size");
        if (p.PixelCount() > kq::ImportPixelLimit) Fail("a picture over the import's limit");
        if (p.width != pictures[0].width || p.height != pictures[0].height) Fail("pictures of different sizes");
        if (p.indexed) {
            if (p.colorCount <= 0 || p.colorCount > 256) Fail("a colour count outside 1-256");
            if (p.indices.size() != p.PixelCount()) Fail("indexes of another size");
            if (p.opaque.size() != p.PixelCount()) Fail("opacity of another size");
            if (!p.rgba.empty()) Fail("colours beside the indexes");
            for (std::uint8_t index : p.indices)
                if (index >= p.colorCount) Fail("an index past the colour table");
            for (std::uint8_t opaque : p.opaque)
                if (opaque > 1) Fail("an opacity neither 0 nor 1");
        } else if (p.rgba.size() != p.PixelCount() * 4 || !p.indices.empty()) {
            Fail("colours of another size");
        }
        if (p.boxed && (p.boxX < 0 || p.boxY < 0 || p.boxWidth < 0 || p.boxHeight < 0 || p.boxX + p.boxWidth > p.width ||
                        p.boxY + p.boxHeight > p.height))
            Fail("a box outside its picture");
    }
}

// The picture written as a one-image GIF by the export's encoder and read
// back: the same indexes and colours.
void RoundTrip(const ImportPicture& picture) {
    kq::GifEncoder encoder(picture.width, picture.height, picture.colorCount, 8, 0);
    for (int i = 0; i < picture.colorCount; ++i)
        encoder.SetColor(i, picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]);
    const kq::GifPixels pixels{picture.indices.data(), picture.width, picture.height, picture.width};
    encoder.WriteImage(0, 0, -1, -1, pixels, 0, 0);
    encoder.Close();
    auto again = kq::ReadGifPictures(encoder.Bytes(), "again.gif");
    if (!again) Fail("the encoder's GIF of a picture is refused");
    if (again->size() != 1) Fail("the encoder's GIF reads as another number of pictures");
    const ImportPicture& back = again->front();
    if (!back.indexed || back.width != picture.width || back.height != picture.height || back.boxed)
        Fail("the encoder's GIF reads as another kind of picture");
    if (back.indices != picture.indices) Fail("the encoder's GIF reads back other indexes");
    if (std::count(back.opaque.begin(), back.opaque.end(), 1) != static_cast<std::ptrdiff_t>(back.opaque.size()))
        Fail("the encoder's opaque GIF reads back clear pixels");
    if (back.colorCount < picture.colorCount ||
        !std::equal(picture.rgb.begin(), picture.rgb.begin() + 3 * picture.colorCount, back.rgb.begin()))
        Fail("the encoder's GIF reads back other colours");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, size);
    const GifLayout layout = WalkGif(bytes);
    const std::uint64_t screenArea = static_cast<std::uint64_t>(layout.screenWidth) * layout.screenHeight;
#if !defined(GIF_FUZZ_EVERY_SCREEN)
    // Every image is handed back as the whole screen, so a few bytes naming
    // a wide screen and a few images make the reader fill and copy millions
    // of pixels: beyond PassedPixels such an input reaches nothing a smaller
    // one does not, and it took most of the run. The refusal of a screen
    // past the import's limit still runs; the replay takes them all.
    const std::uint64_t kept = screenArea * std::max<std::size_t>(layout.images, 1);
    if (kept > PassedPixels && screenArea <= kq::ImportPixelLimit) return 0;
#endif
    auto pictures = kq::ReadGifPictures(bytes, "fuzz.gif");
    // Small enough for giflib to read whole beside it, and to lay out here.
    const bool compared = layout.screen && !layout.emptyExtension && screenArea > 0 && screenArea <= ComparedPixels &&
                          layout.imageArea <= ComparedPixels && screenArea * layout.images <= ComparedPixels;
    if (pictures) {
        CheckPromises(*pictures);
        if (!layout.trailer || layout.images != pictures->size()) Fail("read whole without the blocks of a whole file");
        if (static_cast<std::uint64_t>(pictures->front().width) * pictures->front().height != screenArea)
            Fail("a picture that is not the screen's size");
        if (compared) {
            MemoryInput input;
            const Slurped gif = Slurp(bytes, input);
            if (!gif) {
                // giflib reads no image of no pixels; the reader passes over it.
                if (!layout.emptyImage) Fail("read whole where giflib refuses it");
            } else {
                CompareWithGiflib(*gif, *pictures);
            }
        }
        const ImportPicture& first = pictures->front();
        if (first.indexed && first.PixelCount() <= RoundTripPixels) RoundTrip(first);
        return 0;
    }

    const kq::Fault& fault = pictures.error();
    if (fault.format != "GIF" || fault.file != "fuzz.gif" || fault.detail.empty()) Fail("a fault without its file or reason");
    if (fault.kind == kq::FaultKind::Unsupported) {
        // Only a screen, or images together, larger than an import takes.
        if (screenArea <= kq::ImportPixelLimit && screenArea * std::max<std::size_t>(layout.images, 1) <= kq::ImportPixelLimit)
            Fail("refused for its size when it is not too large");
    } else if (fault.kind == kq::FaultKind::Damaged && compared && !layout.emptyImage) {
        MemoryInput input;
        const Slurped gif = Slurp(bytes, input);
        if (gif && EveryPixelInItsTable(*gif)) Fail("refused a file giflib reads whole");
    } else if (fault.kind != kq::FaultKind::Damaged && fault.kind != kq::FaultKind::NotThisKind) {
        Fail("a fault of another kind");
    }
    return 0;
}
