#pragma once
// A bitmap font of the game: a DC6 file of glyph frames and a .tbl of glyph
// records that say which frame draws which character. Texts are drawn into
// a DibBitmap, every glyph with its top-left corner on the pen.
//
//   .tbl offset    size  content
//   0              12    header: "Woo!", then fields not read
//   12 + 14 x n    14    record n: bytes 0-1 the character (little-endian),
//                        3 the advance, 4 the glyph's height, 8-9 its frame
//
// Records come in any order and a font holds as many as it has glyphs;
// real fonts do not keep frame c for character c (a font of the 95
// printable characters holds "A" in frame 33). The first record naming a
// character counts. A character no record names, or whose frame the DC6
// does not hold, draws nothing and advances 0.
//
// Both files are read through LoadGameFile. A missing file is passed over
// quietly, as the locator does. A table without the header's mark, or
// ending inside a record, is reported; its whole records still count.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/memory.h"
#include "sprites/color_maps.h"
#include "sprites/dc6_file.h"
#include "sprites/palette_files.h"

namespace kq {

class DibBitmap;

inline constexpr const char* GameFontFolder = "data\\local\\font\\latin\\";
inline constexpr std::uint32_t GlyphTableHeaderBytes = 12;
inline constexpr std::uint32_t GlyphRecordBytes = 14;
inline constexpr std::uint32_t GlyphAdvanceByte = 3;
inline constexpr std::uint32_t GlyphFrameByte = 8;

class GameFont : public Counted {
public:
    // `fileName` as "font16.dc6": the glyphs are
    // "data\local\font\latin\font16.dc6", the widths the same path ending
    // in ".tbl".
    explicit GameFont(std::string_view fileName);
    // A font from bytes in memory: the glyphs' DC6 file and the .tbl;
    // `name` names the table in reports.
    GameFont(std::span<const std::uint8_t> glyphBytes, std::span<const std::uint8_t> tableBytes, std::string_view name);
    GameFont(const GameFont&) = delete;
    GameFont& operator=(const GameFont&) = delete;

    // The advance of one character; 0 where no record names it or its
    // frame is missing.
    int Advance(std::uint8_t c) const;
    // The frame that draws the character, or -1.
    int FrameOf(std::uint8_t c) const;
    // The sum of the advances.
    int TextWidth(std::string_view text) const;
    // Starts at centreX - TextWidth / 2, or at 0 where that is negative.
    void DrawCentredText(DibBitmap& bitmap, std::string_view text, int centreX, int y) const;
    void DrawText(DibBitmap& bitmap, std::string_view text, int x, int y) const;
    // Every glyph index s is drawn as map[s].
    void DrawTextMapped(DibBitmap& bitmap, std::string_view text, int x, int y, ColorMap map) const;

    const Dc6File& Glyphs() const { return dc6; }
    const std::string& TablePath() const { return tablePath; }

private:
    template <typename Blit>
    void Draw(DibBitmap& bitmap, std::string_view text, int x, Blit blit) const;

    void ReadTable(std::span<const std::uint8_t> table);

    struct Glyph {
        int frame = -1;  // -1: no record names the character
        std::uint8_t advance = 0;
    };

    Dc6File dc6;
    std::string tablePath;
    std::array<Glyph, 256> glyphs{};
};

// Process-wide: the "font16.dc6" font start-up keeps for the whole run, for
// the labels the palette viewer and the level preview draw. Null outside a
// run.
extern GameFont* SmallGameFont;
inline constexpr const char* SmallGameFontFile = "font16.dc6";

}  // namespace kq
