// Reading a GIF for an import through giflib, record by record so that every
// image's size is checked before its rows are read: each image is drawn on
// the screen as the file's graphic control blocks say (transparent index,
// disposal), and the screen after each image is one picture.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "export/import_picture.h"
#include "platform/fault_text.h"

namespace kq {

namespace {

// The cursor that ReadFromMemory moves through the file's bytes. Its position never passes
// bytes.size(), so the subtraction that finds what is left cannot wrap.
struct GifInput {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

// Hands giflib at most what is left and returns how much that was. With 4 bytes left and 10 asked
// for it returns 4, which giflib takes as a failed read, so a file cut short comes back as
// GIF_ERROR.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(count > 0 ? static_cast<std::size_t>(count) : 0,
                                                input->bytes.size() - input->position);
    std::memcpy(out, input->bytes.data() + input->position, n);
    input->position += n;
    return static_cast<int>(n);
}

// Lets the unique_ptr close the decoder on each early return of ReadGifPictures. The close error
// is dropped because the pictures do not depend on it.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The screen as the images leave it: an index (-1 where nothing is drawn)
// and a colour per pixel.
struct Screen {
    int width = 0;
    int height = 0;
    // Sixteen bits wide so that -1 fits beside the indexes 0 to 255. It must be changed together
    // with rgba: pixel i here is bytes 4 * i to 4 * i + 3 there.
    std::vector<std::int16_t> index;
    std::vector<std::uint8_t> rgba;
};

}  // namespace

// Draws each image onto one screen that lives across the loop, and copies that screen into a
// picture before the image's disposal is applied. Both the indexes and the colours are collected,
// since only after the last image is it known which of them can be kept. A fault at any record
// gives up the whole file, pictures already read included.
Result<std::vector<ImportPicture>> ReadGifPictures(std::span<const std::uint8_t> bytes, const std::string& name) {
    auto fault = [&](FaultKind kind, std::string detail) { return Fault{kind, "GIF", name, std::move(detail)}; };
    if (bytes.size() < 6 || (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0))
        return fault(FaultKind::NotThisKind, "it does not start with GIF87a or GIF89a");
    // Declared before gif so that it outlives it: giflib holds this address as UserData and reads
    // through it until closed.
    GifInput input{bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadFromMemory, &error));
    if (!gif) return fault(FaultKind::Damaged, FaultDetail("its screen cannot be read (%s)", GifErrorString(error)));
    auto gifFault = [&](const char* what) {
        const char* why = GifErrorString(gif->Error);
        return fault(FaultKind::Damaged, FaultDetail("%s (%s)", what, why ? why : "no reason given"));
    };

    Screen screen;
    screen.width = gif->SWidth;
    screen.height = gif->SHeight;
    // Widened before multiplying, because a GIF screen may be 65535 x 65535 and that product does
    // not fit an int.
    const std::size_t area = static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height);
    if (area == 0) return fault(FaultKind::Damaged, FaultDetail("its screen is %d x %d", screen.width, screen.height));
    if (area > ImportPixelLimit)
        return fault(FaultKind::Unsupported, FaultDetail("its screen of %d x %d is larger than an import takes",
                                                         screen.width, screen.height));

    // Null when the file has no global table; each image must then bring its own.
    const ColorMapObject* global = gif->SColorMap;
    bool ownTables = false;
    // These two come from the latest control block and hold for the next image only; they are set
    // back at the end of each image.
    int transparent = -1;
    int disposal = DISPOSAL_UNSPECIFIED;
    std::vector<ImportPicture> pictures;
    std::uint64_t pixelsKept = 0;
    std::vector<GifPixelType> line;

    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return gifFault("it ends before its trailer");
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return gifFault("an extension block is cut short");
            // giflib takes a control block of its 4 bytes only and fills in
            // nothing for another length: such a block says nothing.
            GraphicsControlBlock control{};
            // The first byte of a giflib extension block is its length and the data follows it.
            // When the block's transparency flag is off, TransparentColor is -1, which no pixel
            // value equals.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                transparent = control.TransparentColor;
                disposal = control.DisposalMode;
            }
            // The remaining sub-blocks have to be read up to the null one, or the next record type
            // would be taken from the middle of this extension.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return gifFault("an extension block is cut short");
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return fault(FaultKind::Damaged, "it holds a block of no known kind");
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gifFault("an image descriptor is cut short");
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* table = desc.ColorMap ? desc.ColorMap : global;
        if (!table) return fault(FaultKind::Damaged, FaultDetail("image %zu has no colour table", pictures.size()));
        // One such image is enough to make every picture of the file a colour picture at the end.
        if (desc.ColorMap) ownTables = true;
        // Checked before the row buffer is sized from the width. A width or height of 0 passes and
        // is dealt with below.
        if (desc.Width < 0 || desc.Height < 0 ||
            static_cast<std::uint64_t>(desc.Width) * static_cast<std::uint64_t>(desc.Height) > ImportPixelLimit)
            return fault(FaultKind::Damaged, FaultDetail("image %zu is %d x %d", pictures.size(), desc.Width, desc.Height));
        // Counts the whole screen for each image, however small the image, because each picture
        // keeps a full copy. Fifty images of 10 x 10 on a 1000 x 1000 screen count as 50 million
        // pixels.
        pixelsKept += area;
        if (pixelsKept > ImportPixelLimit)
            return fault(FaultKind::Unsupported, FaultDetail("its %zu images of %d x %d are more than an import takes",
                                                             pictures.size() + 1, screen.width, screen.height));

        // The screen is made at its first image, so that a file naming a large
        // screen and holding no image costs no more than its bytes.
        if (screen.index.empty()) {
            screen.index.assign(area, -1);
            screen.rgba.assign(area * 4, 0);
        }
        // Taken after the screen is made and before this image is drawn, so restoring it gives a
        // screen of full size even for the first image. The other disposals skip the copy.
        const Screen before = disposal == DISPOSE_PREVIOUS ? screen : Screen{};
        line.resize(static_cast<std::size_t>(desc.Width));
        // Interlaced rows come in four passes.
        std::vector<int> order;
        // Maps the k-th coded row to its place in the image. For a height of 10 the order is 0, 8,
        // 4, 2, 6, 1, 3, 5, 7, 9; each row appears once, so the list is as long as the height.
        if (desc.Interlace) {
            constexpr int Starts[] = {0, 4, 2, 1};
            constexpr int Steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int r = Starts[pass]; r < desc.Height; r += Steps[pass]) order.push_back(r);
        }
        if (desc.Width == 0 || desc.Height == 0) {
            // No pixels: the coded data still has to be passed over.
            int codeSize = 0;
            // DGifGetLine skips to the end of the coded data when it delivers the last pixel, but
            // for an image without pixels it is never called.
            GifByteType* block = nullptr;
            if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) return gifFault("an image's pixels are cut short");
            while (block)
                if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return gifFault("an image's pixels are cut short");
        }
        for (int k = 0; k < desc.Height && desc.Width > 0; ++k) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
                return gifFault("an image's pixels are cut short");
            const int row = desc.Interlace ? order[static_cast<std::size_t>(k)] : k;
            const int y = desc.Top + row;
            // Skipped only after the row was decoded: the rows are one continuous LZW stream, so
            // one off the screen must still be read to reach the next.
            if (y < 0 || y >= screen.height) continue;
            for (int column = 0; column < desc.Width; ++column) {
                const int x = desc.Left + column;
                const int value = line[static_cast<std::size_t>(column)];
                // A transparent pixel leaves what earlier images drew. The test comes before the
                // table check, so a transparent index past the end of the table is no fault.
                if (x < 0 || x >= screen.width || value == transparent) continue;
                if (value >= table->ColorCount)
                    return fault(FaultKind::Damaged,
                                 FaultDetail("a pixel names colour %d of its %d", value, table->ColorCount));
                const std::size_t at = static_cast<std::size_t>(y) * screen.width + x;
                screen.index[at] = static_cast<std::int16_t>(value);
                const GifColorType& c = table->Colors[value];
                screen.rgba[4 * at] = c.Red;
                screen.rgba[4 * at + 1] = c.Green;
                screen.rgba[4 * at + 2] = c.Blue;
                screen.rgba[4 * at + 3] = 255;
            }
        }

        ImportPicture picture;
        picture.width = screen.width;
        picture.height = screen.height;
        picture.canvasWidth = screen.width;
        picture.canvasHeight = screen.height;
        picture.rgba = screen.rgba;
        // The indexes are kept with the table as they stand.
        picture.indices.resize(area);
        picture.opaque.resize(area);
        for (std::size_t i = 0; i < area; ++i) {
            // A pixel nothing has drawn gets index 0, the same as one drawn in colour 0; only the
            // opaque flag tells them apart.
            picture.indices[i] = static_cast<std::uint8_t>(std::max<std::int16_t>(screen.index[i], 0));
            picture.opaque[i] = screen.index[i] >= 0;
        }
        // An image its screen forgets again, smaller than the screen, is
        // one frame's box; a whole screen is cut to its ink.
        const bool wholeScreen = desc.Left <= 0 && desc.Top <= 0 && desc.Left + desc.Width >= screen.width &&
                                 desc.Top + desc.Height >= screen.height;
        if (disposal == DISPOSE_BACKGROUND && !wholeScreen) {
            // Both edges are clamped before the size is taken. On a screen 64 wide, an image at 50
            // with width 30 runs to 80, is cut to 64 and gives a box 14 wide.
            const int left = std::clamp(desc.Left, 0, screen.width), top = std::clamp(desc.Top, 0, screen.height);
            picture.boxed = true;
            picture.boxX = left;
            picture.boxY = top;
            picture.boxWidth = std::clamp(desc.Left + desc.Width, 0, screen.width) - left;
            picture.boxHeight = std::clamp(desc.Top + desc.Height, 0, screen.height) - top;
        }
        picture.colorCount = std::min(table->ColorCount, 256);
        for (int i = 0; i < picture.colorCount; ++i) {
            picture.rgb[3 * i] = table->Colors[i].Red;
            picture.rgb[3 * i + 1] = table->Colors[i].Green;
            picture.rgb[3 * i + 2] = table->Colors[i].Blue;
        }
        pictures.push_back(std::move(picture));

        // Done after the picture was stored, so the picture still shows the image and only the
        // next one finds the area empty. The area becomes undrawn, not the file's background
        // colour.
        if (disposal == DISPOSE_BACKGROUND) {
            for (int row = 0; row < desc.Height; ++row) {
                const int y = desc.Top + row;
                if (y < 0 || y >= screen.height) continue;
                for (int column = 0; column < desc.Width; ++column) {
                    const int x = desc.Left + column;
                    if (x < 0 || x >= screen.width) continue;
                    const std::size_t at = static_cast<std::size_t>(y) * screen.width + x;
                    screen.index[at] = -1;
                    std::fill_n(screen.rgba.begin() + static_cast<std::ptrdiff_t>(4 * at), 4, 0);
                }
            }
        } else if (disposal == DISPOSE_PREVIOUS) {
            screen = before;
        }
        transparent = -1;
        disposal = DISPOSAL_UNSPECIFIED;
    }
    if (pictures.empty()) return fault(FaultKind::Damaged, "it holds no image");
    // Images with tables of their own cannot share one set of indexes.
    for (ImportPicture& picture : pictures) {
        // Each picture leaves with one form only. With tables of their own, index 5 may be red in
        // one image and blue in another, so the colours stay and the indexes go. Otherwise each
        // picture carries the same global table, and the indexes stay.
        if (ownTables) {
            picture.indices.clear();
            picture.opaque.clear();
            picture.colorCount = 0;
        } else {
            picture.indexed = true;
            picture.rgba.clear();
        }
    }
    return pictures;
}

}  // namespace kq
