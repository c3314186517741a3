// The import's GIF reader and the graphic control block before an image:
// a block of its 4 bytes names the transparent colour and the disposal; a
// block of another length says nothing (giflib fills in nothing for it).
#include <gif_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "export/import_picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

int Append(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A 3 x 2 screen with 4 colours and one 2 x 1 image at (1, 1) of pixels
// 1 and 2, after a control block of `length` bytes (giflib writes 4; the
// others are patched in) saying: colour 1 is transparent, restore to
// background.
Bytes GifWithControlBlock(int length) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    EGifSetGifVersion(gif, true);
    GifColorType colors[4] = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifPutScreenDesc(gif, 3, 2, 8, 0, map);
    const GraphicsControlBlock control{DISPOSE_BACKGROUND, false, 0, 1};
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    EGifPutImageDesc(gif, 1, 1, 2, 1, false, nullptr);
    GifPixelType row[2] = {1, 2};
    EGifPutLine(gif, row, 2);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    // The block: 0x21 0xF9, its length, 4 bytes, the terminator.
    static constexpr std::uint8_t Introducer[] = {0x21, 0xF9};
    const auto at = std::search(out.begin(), out.end(), std::begin(Introducer), std::end(Introducer));
    const std::size_t start = static_cast<std::size_t>(at - out.begin());
    out[start + 2] = static_cast<std::uint8_t>(length);
    if (length > 4) out.insert(out.begin() + static_cast<std::ptrdiff_t>(start + 7), static_cast<std::size_t>(length - 4), 0x01);
    if (length < 4) out.erase(out.begin() + static_cast<std::ptrdiff_t>(start + 3 + length), out.begin() + static_cast<std::ptrdiff_t>(start + 7));
    return out;
}

TEST(ImportGif, AControlBlockCountsOnlyAtItsOwnLength) {
    struct Case {
        int length;
        bool heeded;
    };
    for (const Case c : {Case{4, true}, Case{3, false}, Case{5, false}, Case{6, false}, Case{255, false}}) {
        SCOPED_TRACE(c.length);
        const auto pictures = kq::ReadGifPictures(GifWithControlBlock(c.length), "control.gif");
        ASSERT_TRUE(pictures.has_value()) << pictures.error().detail;
        ASSERT_EQ(pictures->size(), 1u);
        const kq::ImportPicture& p = pictures->front();
        ASSERT_TRUE(p.indexed);
        ASSERT_EQ(p.opaque.size(), 6u);
        // Row 1: the image's pixels 1 and 2 at columns 1 and 2.
        EXPECT_EQ(p.opaque[4], c.heeded ? 0 : 1) << "colour 1 transparent only by a 4-byte block";
        EXPECT_EQ(p.indices[4], c.heeded ? 0 : 1);
        EXPECT_EQ(p.opaque[5], 1);
        EXPECT_EQ(p.indices[5], 2);
        EXPECT_EQ(p.opaque[0], 0);
        // Restore to background makes the image, smaller than the screen, a box.
        EXPECT_EQ(p.boxed, c.heeded);
        if (c.heeded) {
            EXPECT_EQ(p.boxX, 1);
            EXPECT_EQ(p.boxY, 1);
            EXPECT_EQ(p.boxWidth, 2);
            EXPECT_EQ(p.boxHeight, 1);
        }
    }
}

}  // namespace
