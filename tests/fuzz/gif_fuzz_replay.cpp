// The GIF target's replay driver. Seeds are written by giflib (stills and
// animations, global and local colour tables, every disposal, transparency,
// interlacing, images off the screen's edge and of no size) and by the
// export's encoder, with damaged variants of them: cut short, a pixel past
// its colour table, a graphic control block of the wrong length, a block of
// no known kind, no trailer.
#include <gif_lib.h>

#include <algorithm>
#include <string>

#include "export/gif_encoder.h"
#include "tests/fuzz/picture_seeds.h"
#include "tests/fuzz/replay_support.h"

namespace {

using kq::fuzz::Bytes;

using kq::fuzz::AppendGif;

struct Frame {
    int left = 0, top = 0, width = 5, height = 4;
    bool interlaced = false;
    int localColors = 0;  // a colour table of its own, of this many colours
    bool control = true;  // a graphic control block before the image
    int disposal = DISPOSE_BACKGROUND;
    int transparent = NO_TRANSPARENT_COLOR;
};

ColorMapObject* Table(int count, int shade) {
    GifColorType colors[256];
    for (int i = 0; i < count; ++i)
        colors[i] = {static_cast<GifByteType>(i * 29 + shade), static_cast<GifByteType>(255 - i * 13),
                     static_cast<GifByteType>(i * 7 + 3)};
    return GifMakeMapObject(count, colors);
}

// Pixels (3x + 5y + image) modulo the image's colour count, giflib writing.
Bytes GiflibGif(int screenWidth, int screenHeight, int globalColors, const std::vector<Frame>& frames,
                bool gif89 = true) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGif, &error);
    if (!gif) return out;
    EGifSetGifVersion(gif, gif89);
    ColorMapObject* global = globalColors ? Table(globalColors, 0) : nullptr;
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Frame& frame = frames[f];
        if (frame.control) {
            GraphicsControlBlock control{frame.disposal, false, 4, frame.transparent};
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        }
        ColorMapObject* local = frame.localColors ? Table(frame.localColors, 50 + static_cast<int>(f)) : nullptr;
        // giflib forgets its copy of the last image's table, without freeing
        // it, when this image has none.
        if (!local && gif->Image.ColorMap) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
        const int colors = frame.localColors ? frame.localColors : globalColors;
        std::vector<GifPixelType> row(static_cast<std::size_t>(std::max(frame.width, 1)));
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x)
                row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>((3 * x + 5 * y + static_cast<int>(f)) % colors);
            EGifPutLine(gif, row.data(), frame.width);
        }
        if (local) GifFreeMapObject(local);
    }
    EGifCloseFile(gif, &error);
    if (global) GifFreeMapObject(global);
    return out;
}

// Two images from the export's encoder, index 0 transparent.
Bytes EncoderGif() {
    kq::GifEncoder encoder(9, 7, 16, 8, 0);
    for (int i = 0; i < 16; ++i) encoder.SetColor(i, i * 16, 255 - i * 16, i * 5);
    std::uint8_t bits[9 * 7];
    for (int i = 0; i < 9 * 7; ++i) bits[i] = static_cast<std::uint8_t>(i % 16);
    const kq::GifPixels pixels{bits, 9, 7, 9};
    encoder.WriteImage(0, 0, -1, -1, pixels, 1, 10);
    encoder.WriteImage(2, 1, 5, 4, pixels, 1, 10);
    encoder.Close();
    return encoder.Bytes();
}

std::size_t Find(const Bytes& bytes, std::initializer_list<std::uint8_t> pattern, std::size_t from = 0) {
    const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), pattern.begin(), pattern.end());
    return static_cast<std::size_t>(at - bytes.begin());
}

}  // namespace

int main(int argc, char** argv) {
    const Frame plain;
    Frame interlaced;
    interlaced.interlaced = true;
    interlaced.height = 11;
    Frame kept = plain, restored = plain, clear = plain;
    kept.disposal = DISPOSE_DO_NOT;
    kept.transparent = 2;
    restored.disposal = DISPOSE_PREVIOUS;
    restored.left = 2;
    restored.top = 1;
    clear.transparent = 0;
    clear.left = 1;
    Frame own = plain;
    own.localColors = 4;
    Frame past = plain;
    past.left = 4;
    past.top = 3;
    past.width = 9;
    Frame bare = plain;
    bare.control = false;
    bare.width = 16;
    bare.height = 16;
    bare.interlaced = true;

    const Bytes still = GiflibGif(7, 6, 8, {plain});
    const Bytes animated = GiflibGif(7, 6, 8, {kept, restored, clear, interlaced});
    std::vector<Bytes> seeds = {
        still,
        animated,
        GiflibGif(6, 6, 8, {own, plain, own}),
        GiflibGif(7, 6, 0, {own}),
        GiflibGif(7, 6, 16, {past, plain}),
        GiflibGif(16, 16, 2, {bare}, false),
        GiflibGif(16, 16, 256, {bare, kept}),
        EncoderGif(),
    };
    // An image of no pixels before the last (giflib writes none: its coded
    // data would never end).
    Bytes empty = GiflibGif(7, 6, 16, {past, plain});
    static constexpr std::uint8_t NoPixels[] = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
    empty.insert(empty.end() - 1, std::begin(NoPixels), std::end(NoPixels));
    seeds.push_back(empty);
    // Damaged variants.
    Bytes cut = animated;
    cut.resize(cut.size() * 2 / 3);
    seeds.push_back(cut);
    // The screen's table shrunk from 8 colours to 4 under pixels of all 8.
    Bytes pastTable = still;
    pastTable[10] = static_cast<std::uint8_t>((pastTable[10] & ~7) | 1);
    pastTable.erase(pastTable.begin() + 13 + 12, pastTable.begin() + 13 + 24);
    seeds.push_back(pastTable);
    // A graphic control block of 5 bytes, naming a transparent colour.
    Bytes longControl = animated;
    const std::size_t control = Find(longControl, {0x21, 0xF9, 0x04});
    if (control + 8 <= longControl.size()) {
        longControl[control + 2] = 5;
        longControl.insert(longControl.begin() + static_cast<std::ptrdiff_t>(control + 7), 0x11);
    }
    seeds.push_back(longControl);
    // The second image's descriptor turned into a block of no known kind.
    Bytes unknown = animated;
    const std::size_t second = Find(unknown, {0x2C}, Find(unknown, {0x2C}) + 1);
    if (second < unknown.size()) unknown[second] = 0x99;
    seeds.push_back(unknown);
    Bytes noTrailer = animated;
    noTrailer.pop_back();
    seeds.push_back(noTrailer);

    const std::vector<std::string> tokens = {"GIF89a", "GIF87a", "\x21\xF9\x04", "\x21\xFF\x0BNETSCAPE2.0", "\x2C",
                                             "\x3B", "\xFF\xFF"};
    return kq::fuzz::RunSeededReplay(argc, argv, {"gif_fuzz_replay", seeds, tokens, 4096, 0x61F0001});
}
