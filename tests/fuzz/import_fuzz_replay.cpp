// The import target's replay driver: seeds are pictures of every kind the
// import reads (indexed and true-colour PNGs with and without transparency
// and an oFFs chunk, a still and an animated GIF, BMPs of 8 and 24 bits, a
// PCX) and sprite sheet JSON.
#include <gif_lib.h>

#include <string>

#include "export/png_exporters.h"
#include "tests/fuzz/picture_seeds.h"
#include "tests/fuzz/replay_support.h"
#include "tests/support/picture_files.h"

namespace {

using kq::fuzz::Bytes;

using kq::fuzz::AppendGif;

// A GIF of `frames` images of 5 x 4 on a 7 x 6 screen, giflib writing.
Bytes Gif(int frames, bool interlaced) {
    // The sink giflib writes to: its address goes to EGifOpen as user data, so it must outlive the
    // encoder. If the open fails it is returned empty, and that empty input still becomes a seed.
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGif, &error);
    if (!gif) return out;
    GifColorType colors[8];
    for (int i = 0; i < 8; ++i) colors[i] = {static_cast<GifByteType>(i * 30), static_cast<GifByteType>(255 - i * 30), 9};
    // giflib takes only a power of two as a colour count; 8 colours make 3-bit indexes, which is
    // why the pixels below are taken modulo 8.
    ColorMapObject* map = GifMakeMapObject(8, colors);
    EGifPutScreenDesc(gif, 7, 6, 3, 0, map);
    for (int f = 0; f < frames; ++f) {
        GraphicsControlBlock control{DISPOSE_BACKGROUND, false, 5, 0};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        // Each image starts one pixel further right. With a width of 5 on a screen of 7, f can
        // reach 2 (2 + 5 = 7), so three frames are the most that stay on the screen.
        EGifPutImageDesc(gif, f, 1, 5, 4, interlaced, nullptr);
        // giflib stores lines in the order they are put and does not reorder them for interlacing.
        // In an interlaced image of four rows, the lines put as 0, 1, 2, 3 therefore show at rows
        // 0, 2, 1, 3.
        for (int y = 0; y < 4; ++y) {
            GifPixelType row[5];
            for (int x = 0; x < 5; ++x) row[x] = static_cast<GifPixelType>((x + y + f) % 8);
            EGifPutLine(gif, row, 5);
        }
    }
    // Closing writes the trailer and frees the encoder, so the bytes are complete only after it.
    // The map stays the caller's, since giflib keeps its own copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kq;
    Bytes table;
    // BMP colour entries are four bytes: blue, green, red and a reserved zero. Varying blue gives
    // every index its own colour.
    for (int i = 0; i < 256; ++i) table.insert(table.end(), {static_cast<std::uint8_t>(i), 1, 2, 0});
    std::vector<std::vector<std::uint32_t>> pixels(3, std::vector<std::uint32_t>(4));
    // The largest value is 3 * 40 + 2 * 9 = 138, so the same grid serves as 8-bit indexes and as
    // 24-bit colours.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) pixels[y][x] = static_cast<std::uint32_t>(x * 40 + y * 9);
    // The negative height of the second BMP marks rows stored top down.
    std::vector<Bytes> seeds = {
        Gif(1, false),
        Gif(3, true),
        test::BuildBmp({.width = 4, .height = 3, .bitsPerPixel = 8, .pixels = pixels, .colorTable = table}),
        test::BuildBmp({.width = 4, .height = -3, .bitsPerPixel = 24, .pixels = pixels}),
        test::BuildPcx({.rows = test::PatternRows(5, 3), .xmin = 2, .ymin = 1, .palette = test::RampRgb()}),
    };
    const std::vector<Bytes> pngs = fuzz::OurEncodersPngs();
    seeds.insert(seeds.begin(), pngs.begin(), pngs.end());
    // The opening brace sends this seed to the target's sheet branch. The last cell ends at 24 x
    // 16, exactly the size of the sheet there, and the second frame's box is empty.
    const std::string json =
        R"({"image": "s.png", "cell": {"width": 8, "height": 8}, "anchor": {"x": 4, "y": 7}, "frames": [)"
        R"({"direction": 0, "frame": 0, "cell": {"x": 0, "y": 0}, "box": {"x": 1, "y": 2, "width": 5, "height": 6}},)"
        R"({"direction": 0, "frame": 1, "cell": {"x": 8, "y": 0}, "box": {"x": 0, "y": 0, "width": 0, "height": 0}},)"
        R"({"direction": 1, "frame": 0, "cell": {"x": 0, "y": 8}, "box": {"x": 4, "y": 7, "width": 2, "height": 1}},)"
        R"({"direction": 1, "frame": 1, "cell": {"x": 16, "y": 8}, "box": {"x": 0, "y": 0, "width": 8, "height": 8}}]})";
    seeds.emplace_back(json.begin(), json.end());
    const std::vector<std::string> tokens = {"\x89PNG\r\n\x1a\n", "IHDR", "IDAT", "tRNS", "oFFs", "IEND", "GIF89a",
                                             "NETSCAPE2.0", "BM", "\"frames\"", "\"box\"", "-2147483648", "65536"};
    return fuzz::RunSeededReplay(argc, argv, {"import_fuzz_replay", seeds, tokens, 4096, 0x1A90001});
}
