// Reading a PNG for an import through libpng: palette pictures keep their
// indexes (any bit depth, unpacked to one byte) with PLTE and tRNS; grey and
// true-colour pictures of any depth become 8-bit red, green, blue, alpha.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "export/import_picture.h"
#include "platform/fault_text.h"

namespace kq {

namespace {

constexpr std::uint64_t MaxDeflateRatio = 1032;

// One instance serves as both libpng's read source and its error pointer, so the two callbacks and
// DecodePng share it. A reason put in `message` is what ReadPngPicture reports; while it is empty,
// a generic text stands in.
struct PngInput {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    std::string message;
};

// libpng's read callback must deliver exactly `count` bytes or not return, so a short input leaves
// by the jump. `position` never passes the end, which keeps the subtraction from wrapping, whereas
// adding `count` to `position` could overflow.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > input->bytes.size() - input->position) {
        input->message = "it ends before its last chunk";
        png_longjmp(png, 1);
    }
    std::memcpy(out, input->bytes.data() + input->position, count);
    input->position += count;
}

// libpng requires that an error handler does not return, hence the jump back to ReadPngPicture. A
// reason already noted is kept, since it came first.
void OnError(png_structp png, png_const_charp message) {
    auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
    if (input->message.empty()) input->message = message ? message : "libpng refused it";
    png_longjmp(png, 1);
}

// Warnings are dropped, which also stops libpng's default handler from printing them.
void OnWarning(png_structp, png_const_charp) {}

// Frees libpng's structures on each way out of ReadPngPicture, including the one where the info
// structure could not be made.
struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The work between setjmp and the end, kept out of the function that calls
// setjmp so that nothing it changes lives in that function's frame.
bool DecodePng(png_structp png, png_infop info, ImportPicture& picture, PngInput& input,
               std::vector<png_bytep>& rows) {
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    // Widened to 64 bits before multiplying, since two 32-bit sides could wrap. 8192 x 8192 is
    // exactly the limit and passes.
    if (std::uint64_t{width} * height > ImportPixelLimit) {
        input.message = FaultDetail("its %u x %u pixels are more than the %llu an import takes", width, height,
                                    static_cast<unsigned long long>(ImportPixelLimit));
        return false;
    }
    // The pixels come deflated, and deflate makes at most 1032 bytes of one:
    // a file too short to hold its pixels even so is refused before the
    // picture is made (else a few bytes would have it fill a quarter of a
    // gigabyte before the data runs out).
    const std::uint64_t pixelBytes = std::uint64_t{width} * height * png_get_channels(png, info) * depth / 8;
    // At 8192 x 8192 with four 8-bit channels the pixels take 268435456 bytes, and divided by 1032
    // that is 260111, so a shorter file is refused. Division rounds down and the filter bytes are
    // left out, so both lean towards accepting.
    if (pixelBytes / MaxDeflateRatio > input.bytes.size()) {
        input.message = FaultDetail("its %u x %u pixels need more data than its %zu bytes can hold", width, height,
                                    input.bytes.size());
        return false;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.indexed = colorType == PNG_COLOR_TYPE_PALETTE;
    if (picture.indexed) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) == 0 || count <= 0) {
            input.message = "it holds palette indexes but no palette";
            return false;
        }
        picture.colorCount = std::min(count, 256);
        for (int i = 0; i < picture.colorCount; ++i) {
            picture.rgb[3 * i] = palette[i].red;
            picture.rgb[3 * i + 1] = palette[i].green;
            picture.rgb[3 * i + 2] = palette[i].blue;
        }
        // Packing spreads 1, 2 or 4-bit indexes to one byte each without scaling them: a 4-bit
        // index 5 stays 5, so it still names the same palette entry.
        if (depth < 8) png_set_packing(png);
    } else {
        // These requests bring each kind of grey or true-colour row to four bytes a pixel. Grey
        // below 8 bits is scaled, so a 1-bit 1 becomes 255. The last request adds alpha 255 only
        // to rows that have gained no alpha from the file or its tRNS.
        if (depth == 16) png_set_strip_16(png);
        if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Makes libpng work out the row size after the transformations, so it has to follow the
    // requests above and precede png_get_rowbytes.
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::size_t expected = static_cast<std::size_t>(width) * (picture.indexed ? 1 : 4);
    // The buffer and the row pointers are laid out from this size, and later code counts on one
    // byte per index or four per pixel.
    if (rowBytes != expected) {
        input.message = "its rows do not unpack to whole pixels";
        return false;
    }
    std::vector<std::uint8_t>& pixels = picture.indexed ? picture.indices : picture.rgba;
    pixels.assign(rowBytes * height, 0);
    // The row table belongs to the caller, so a jump out of png_read_image does not leak it. The
    // whole picture is needed at once because an interlaced file revisits its rows in several
    // passes.
    rows.resize(height);
    for (png_uint_32 r = 0; r < height; ++r) rows[r] = pixels.data() + r * rowBytes;
    png_read_image(png, rows.data());

    if (picture.indexed) {
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha && alphaCount > 0) {
            // tRNS may list fewer entries than the palette has, and the rest are opaque, hence the
            // fill with 1. Alpha is cut to on or off at the middle: 127 becomes transparent, 128
            // opaque. The table has 256 entries, so indexes not yet checked against the palette
            // cannot run past it.
            std::array<std::uint8_t, 256> opaque;
            opaque.fill(1);
            for (int i = 0; i < std::min(alphaCount, 256); ++i) opaque[i] = alpha[i] >= 128;
            picture.opaque.resize(picture.indices.size());
            for (std::size_t i = 0; i < picture.indices.size(); ++i) picture.opaque[i] = opaque[picture.indices[i]];
        }
        for (std::uint8_t index : picture.indices)
            if (index >= picture.colorCount) {
                input.message = FaultDetail("a pixel names colour %u of its %d", index, picture.colorCount);
                return false;
            }
    }
    png_int_32 offsetX = 0, offsetY = 0;
    int unit = 0;
    // Offsets given in micrometres are ignored, as they have no meaning in pixels. The box covers
    // the whole picture, so `boxX` and `boxY` stay 0.
    if (png_get_oFFs(png, info, &offsetX, &offsetY, &unit) && unit == PNG_OFFSET_PIXEL) {
        picture.x = offsetX;
        picture.y = offsetY;
        picture.boxed = true;
        picture.boxWidth = picture.width;
        picture.boxHeight = picture.height;
    }
    return true;
}

}  // namespace

Result<ImportPicture> ReadPngPicture(std::span<const std::uint8_t> bytes, const std::string& name) {
    auto fault = [&](FaultKind kind, std::string detail) { return Fault{kind, "PNG", name, std::move(detail)}; };
    // The length goes first because the comparison reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return fault(FaultKind::NotThisKind, "it does not start with the PNG signature");

    PngInput input{bytes, 0, {}};
    PngReadState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, OnError, OnWarning);
    if (!state.png) return fault(FaultKind::Io, "libpng could not start");
    state.info = png_create_info_struct(state.png);
    if (!state.info) return fault(FaultKind::Io, "libpng could not start");
    png_set_read_fn(state.png, &input, ReadFromMemory);
    // Sides are held to 65536, so they fit the `int` fields, and a single chunk may make libpng
    // allocate 16 MiB at most.
    png_set_user_limits(state.png, 1u << 16, 1u << 16);
    png_set_chunk_malloc_max(state.png, 1u << 24);

    // Both objects live on the heap so that what DecodePng writes survives a jump back here; the
    // pointers themselves do not change after setjmp.
    auto picture = std::make_unique<ImportPicture>();
    auto rows = std::make_unique<std::vector<png_bytep>>();
    // A local that changes after setjmp has a defined value after longjmp only when it is
    // volatile. It stays false when libpng jumps out, which leads to the fault below.
    volatile bool decoded = false;
    if (setjmp(png_jmpbuf(state.png)) == 0) decoded = DecodePng(state.png, state.info, *picture, input, *rows);
    if (!decoded) return fault(FaultKind::Damaged, input.message.empty() ? "libpng refused it" : input.message);
    return std::move(*picture);
}

}  // namespace kq
