// Fuzz target for BMP pictures: reads the bytes as a BmpImage, checks what
// it promises (no message shown, a problem naming the file, a picture of the header's size and a
// depth of 8 or 32 bits), then copies the picture into small 8- and 32-bit
// targets inside, across and outside their edges; the targets are exactly
// sized, so a stray write is caught by the sanitizers.
#include <cstdint>
#include <span>

#include "platform/headless/recording_message_box.h"
#include "sprites/bmp_image.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"
#include "tests/fuzz/picture_fuzz_fault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kq;
    ScopedRecordingMessageBoxes boxes;
    const BmpImage image(std::span<const std::uint8_t>(data, size), "fuzz.bmp");
    if (!boxes->Shown().empty()) PictureFuzzFault("bmp", "the reader showed a message");
    if (image.Problem() && (image.Problem()->file != "fuzz.bmp" || image.Problem()->detail.empty()))
        PictureFuzzFault("bmp", "a problem without its file or reason");
    if (const DibBitmap* picture = image.Picture()) {
        const BmpHeader& h = image.Header();
        const std::int64_t height = h.height < 0 ? -std::int64_t{h.height} : h.height;
        if (picture->Width() != h.width || picture->Height() != height)
            PictureFuzzFault("bmp", "a picture of another size");
        if (picture->BitsPerPixel() != (h.bitsPerPixel <= 8 ? 8 : 32))
            PictureFuzzFault("bmp", "a picture of another depth");
        if (image.GetImagePalette() && h.bitsPerPixel > 8)
            PictureFuzzFault("bmp", "a palette for pictures of direct colours");
        DeviceContext dc;
        DibBitmap small(5, 4, 8);
        DibBitmap deep(5, 4, 32);
        const int positions[][2] = {
            {0, 0}, {2, 1}, {-picture->Width() + 1, -picture->Height() + 1}, {-1000000, 3}, {2000000000, -2000000000}};
        for (const auto& p : positions) {
            CopyPicture(*picture, dc, small, p[0], p[1]);
            CopyPicture(*picture, dc, deep, p[0], p[1]);
        }
    }
    return 0;
}
