// Fuzz target for PCX pictures: reads the bytes as a PcxImage, checks what
// it promises (no message shown, a problem naming the file, pixels of the picture's size, a palette
// of 768 bytes), then draws it plain and mapped into small targets inside,
// across and outside their edges; the targets are exactly sized, so a
// stray write is caught by the sanitizers.
#include <array>
#include <cstdint>
#include <span>

#include "platform/headless/recording_message_box.h"
#include "sprites/dib_bitmap.h"
#include "sprites/pcx_image.h"
#include "tests/fuzz/picture_fuzz_fault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    ScopedRecordingMessageBoxes boxes;
    const PcxImage image(std::span<const std::uint8_t>(data, size), "fuzz.pcx");
    if (!boxes->Shown().empty()) PictureFuzzFault("pcx", "the reader showed a message");
    if (image.Problem() && (image.Problem()->file != "fuzz.pcx" || image.Problem()->detail.empty()))
        PictureFuzzFault("pcx", "a problem without its file or reason");
    if (image.Drawable()) {
        const std::size_t pixels = static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height());
        if (image.Width() <= 0 || image.Height() <= 0 || image.Pixels().size() != pixels)
            PictureFuzzFault("pcx", "pixels of another size");
        if (image.DecodedPixels() > pixels) PictureFuzzFault("pcx", "more pixels decoded than the picture has");
    }
    if (image.GetImagePalette() && image.PaletteBytes().size() != PcxPaletteBytes)
        PictureFuzzFault("pcx", "a palette of another size");

    std::array<std::uint8_t, 256> map{};
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    DibBitmap target(7, 5, 8);
    const int xmin = image.Header().xmin;
    const int ymin = image.Header().ymin;
    const int positions[][2] = {
        {0, 0},       {-xmin, -ymin},           {3 - xmin, 2 - ymin}, {-image.Width() + 2 - xmin, -1 - ymin},
        {-100000, 5}, {2000000000, -2000000000}};
    for (const auto& p : positions) {
        DrawPcx(image, target, p[0], p[1]);
        DrawPcxMapped(image, target, p[0], p[1], ColorMap(map));
    }
    DibBitmap deep(3, 3, 32);
    DrawPcx(image, deep, 0, 0);  // other depths are left alone
    return 0;
}
