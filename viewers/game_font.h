#pragma once
// A bitmap font of the game: a DC6 file whose absolute frame c is the glyph
// of the character with byte value c, and a .tbl of glyph records whose
// byte 3 is the glyph's advance. Texts are drawn into a DibBitmap, every
// glyph with its top-left corner on the pen.
//
//   .tbl offset    size  content
//   0              12    header, not read
//   12 + 14 x c    14    record of character c (0..255); byte 3 the advance
//
// Both files are read through LoadGameFile. A missing file is passed over
// quietly, as the locator does: its glyphs draw nothing, or its characters
// advance 0. A .tbl too short for all 256 records is reported; the
// characters whose record it does not hold whole advance 0.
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
inline constexpr std::uint32_t GlyphTableBytes = GlyphTableHeaderBytes + 256 * GlyphRecordBytes;

class GameFont : public Counted {
public:
    // `fileName` as "font16.dc6": the glyphs are
    // "data\local\font\latin\font16.dc6", the widths the same path ending
    // in ".tbl".
    explicit GameFont(std::string_view fileName);
    GameFont(const GameFont&) = delete;
    GameFont& operator=(const GameFont&) = delete;

    // The advance of one character; 0 where the table holds no record.
    int Advance(std::uint8_t c) const;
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

    Dc6File dc6;
    std::string tablePath;
    LoadedFile glyphTable;
    // The records: the table after its header; empty without a table.
    std::span<const std::uint8_t> glyphs;
};

// Process-wide: the "font16.dc6" font start-up keeps for the whole run, for
// the labels the palette viewer and the level preview draw. Null outside a
// run.
extern GameFont* SmallGameFont;
inline constexpr const char* SmallGameFontFile = "font16.dc6";

}  // namespace kq
