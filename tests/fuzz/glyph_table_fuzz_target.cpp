// Fuzz target for the game fonts' glyph tables: the input is a .tbl beside a
// fixed font of 95 one-pixel glyphs. Every character draws from a frame the
// font holds or not at all, advances 0 when it does not draw, and drawing
// every character stays inside the bitmap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/headless/recording_message_box.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "viewers/game_font.h"

namespace {

const std::vector<std::uint8_t>& Glyphs() {
    static const std::vector<std::uint8_t> file = [] {
        static const std::uint8_t pixel[1] = {7};
        std::vector<kq::Dc6FrameImage> frames(95, kq::Dc6FrameImage{{pixel, 1, 1, 0}, 0, 0});
        const kq::CountedVector<std::uint8_t> bytes = kq::BuildDc6File(1, 95, frames);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }();
    return file;
}

[[noreturn]] void Fail(const char* what, int c) {
    std::fprintf(stderr, "glyph table fuzz target: %s (character %d)\n", what, c);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kq::ScopedRecordingMessageBoxes boxes;
    const kq::GameFont font(Glyphs(), std::span<const std::uint8_t>(data, size), "fuzz.tbl");
    std::string all;
    for (int c = 0; c < 256; ++c) {
        const int frame = font.FrameOf(static_cast<std::uint8_t>(c));
        if (frame >= 95) Fail("a frame the font does not hold", c);
        if (frame < 0 && font.Advance(static_cast<std::uint8_t>(c)) != 0) Fail("an undrawn character advances", c);
        if (c != 0) all += static_cast<char>(c);
    }
    kq::DibBitmap bitmap(64, 4, 8);
    font.DrawText(bitmap, all, 0, 0);
    font.DrawCentredText(bitmap, all, 32, 1);
    if (font.TextWidth(all) < 0) Fail("a negative width", -1);
    return 0;
}
