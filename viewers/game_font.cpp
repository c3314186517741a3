#include "viewers/game_font.h"

#include <algorithm>
#include <climits>

#include "archive/locator.h"
#include "platform/message_box.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "viewers/format_text.h"

namespace kq {

GameFont* SmallGameFont = nullptr;

namespace {

std::string GlyphPath(std::string_view fileName) { return std::string(GameFontFolder).append(fileName); }

// The glyph path with its last four characters (".dc6") replaced.
std::string TablePathOf(std::string_view fileName) {
    std::string path = GlyphPath(fileName);
    path.resize(path.size() - std::min<std::size_t>(4, path.size()));
    return path + ".tbl";
}

}  // namespace

GameFont::GameFont(std::string_view fileName) : dc6(GlyphPath(fileName)), tablePath(TablePathOf(fileName)) {
    std::uint32_t size = 0;
    glyphTable.bytes = MemBlock(LoadGameFile(tablePath, &size, AnySlot, 0));
    if (!glyphTable) return;
    glyphTable.size = size;
    if (size < GlyphTableBytes) {
        const std::uint32_t records = size > GlyphTableHeaderBytes ? (size - GlyphTableHeaderBytes) / GlyphRecordBytes : 0;
        ShowMessage(FormatText("The font table %s is damaged: it holds %u bytes, the records of %u of the 256 "
                               "characters; the others do not advance.",
                               tablePath.c_str(), size, records),
                    "Error", MessageIcon::Error);
    }
    if (size > GlyphTableHeaderBytes) glyphs = glyphTable.Bytes().subspan(GlyphTableHeaderBytes);
}

int GameFont::Advance(std::uint8_t c) const {
    const std::size_t record = std::size_t{GlyphRecordBytes} * c;
    if (record + GlyphRecordBytes > glyphs.size()) return 0;
    return glyphs[record + GlyphAdvanceByte];
}

int GameFont::TextWidth(std::string_view text) const {
    long long width = 0;
    for (char c : text) width += Advance(static_cast<std::uint8_t>(c));
    return static_cast<int>(std::min<long long>(width, INT_MAX));
}

void GameFont::DrawCentredText(DibBitmap& bitmap, std::string_view text, int centreX, int y) const {
    const int x = centreX - (TextWidth(text) >> 1);
    DrawText(bitmap, text, std::max(x, 0), y);
}

template <typename Blit>
void GameFont::Draw(DibBitmap& bitmap, std::string_view text, int x, Blit blit) const {
    long long pen = x;
    for (char ch : text) {
        // Advances are never negative: nothing after this can show.
        if (pen >= bitmap.Width()) break;
        const auto c = static_cast<std::uint8_t>(ch);
        blit(c, static_cast<int>(pen));
        pen += Advance(c);
    }
}

void GameFont::DrawText(DibBitmap& bitmap, std::string_view text, int x, int y) const {
    Draw(bitmap, text, x, [&](std::uint8_t c, int pen) { BlitDc6Frame(dc6, bitmap, c, pen, y); });
}

void GameFont::DrawTextMapped(DibBitmap& bitmap, std::string_view text, int x, int y, ColorMap map) const {
    Draw(bitmap, text, x, [&](std::uint8_t c, int pen) { BlitDc6FrameMapped(dc6, bitmap, c, pen, y, map); });
}

}  // namespace kq
