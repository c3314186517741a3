/*
 * Reads a font's character table into a 256-entry array and turns text into a run of frame blits.
 * Both constructors rely on ReadTable for this; where no usable record is read, the entries keep
 * frame -1 and the font measures 0 and draws nothing. Measuring and drawing both ask FrameOf, so a
 * character that draws nothing takes no width either. DrawText and DrawTextMapped share one pen
 * loop and differ only in the blit they pass to it.
 */
#include "viewers/game_font.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "gamefiles/locator.h"
#include "platform/message_box.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "viewers/format_text.h"
#include "gamefiles/locator_file_source.h"

namespace kq {

GameFont* SmallGameFont = nullptr;

namespace {

std::string GlyphPath(std::string_view fileName) { return std::string(GameFontFolder).append(fileName); }

// The glyph path with its last four characters (".dc6") replaced.
std::string TablePathOf(std::string_view fileName) {
    std::string path = GlyphPath(fileName);
    // The cut goes by length, not by looking for a dot: "font16.dc6" becomes "font16", then
    // "font16.tbl".
    path.resize(path.size() - std::min<std::size_t>(4, path.size()));
    return path + ".tbl";
}

}  // namespace

GameFont::GameFont(std::string_view fileName)
    : dc6(LocatorFileSource(), GlyphPath(fileName)), tablePath(TablePathOf(fileName)) {
    std::uint32_t size = 0;
    const MemBlock table(LoadGameFile(tablePath, &size, AnySlot, 0));
    if (table) ReadTable({table.get(), size});
}

GameFont::GameFont(std::span<const std::uint8_t> glyphBytes, std::span<const std::uint8_t> tableBytes,
                   std::string_view name)
    : dc6(glyphBytes, name), tablePath(name) {
    ReadTable(tableBytes);
}

void GameFont::ReadTable(std::span<const std::uint8_t> table) {
    static constexpr std::uint8_t Mark[] = {'W', 'o', 'o', '!'};
    if (table.size() < GlyphTableHeaderBytes || !std::equal(std::begin(Mark), std::end(Mark), table.begin())) {
        ShowMessage(FormatText("The font table %s is damaged: it does not begin with a font table's header; its "
                               "characters are not drawn.",
                               tablePath.c_str()),
                    "Error", MessageIcon::Error);
        return;
    }
    const std::span<const std::uint8_t> records = table.subspan(GlyphTableHeaderBytes);
    const std::size_t whole = records.size() / GlyphRecordBytes;
    // A 59-byte table has 47 bytes after its header: 3 whole records and 5 bytes over, so the
    // report names record 3, counted from 0.
    if (records.size() % GlyphRecordBytes != 0) {
        ShowMessage(FormatText("The font table %s is damaged: it holds %u bytes and ends inside its record %u; "
                               "the characters of the records before it are drawn.",
                               tablePath.c_str(), static_cast<unsigned>(table.size()), static_cast<unsigned>(whole)),
                    "Error", MessageIcon::Error);
    }
    for (std::size_t n = 0; n < whole; ++n) {
        const std::span<const std::uint8_t> r = records.subspan(n * GlyphRecordBytes, GlyphRecordBytes);
        const unsigned character = r[0] | r[1] << 8;
        // Texts are bytes: a character above 255 is never asked for.
        if (character > 255 || glyphs[character].frame >= 0) continue;
        // Two unsigned bytes give 0 to 65535, so a stored frame is never -1 and the test above can
        // tell a filled entry from an empty one.
        glyphs[character] = {r[GlyphFrameByte] | r[GlyphFrameByte + 1] << 8, r[GlyphAdvanceByte]};
    }
}

int GameFont::FrameOf(std::uint8_t c) const {
    const int frame = glyphs[c].frame;
    // The table can name a frame past the DC6's last one; testing here keeps such a number from
    // the blits.
    return frame >= 0 && frame < dc6.GetFrameCount() ? frame : -1;
}

int GameFont::Advance(std::uint8_t c) const { return FrameOf(c) >= 0 ? glyphs[c].advance : 0; }

int GameFont::TextWidth(std::string_view text) const {
    long long width = 0;
    for (char c : text) width += Advance(static_cast<std::uint8_t>(c));
    return static_cast<int>(std::min<long long>(width, INT_MAX));
}

void GameFont::DrawCentredText(DibBitmap& bitmap, std::string_view text, int centreX, int y) const {
    // The width is never negative, so the shift halves it rounding down: 51 pixels around centreX
    // 100 start at 75.
    const int x = centreX - (TextWidth(text) >> 1);
    DrawText(bitmap, text, std::max(x, 0), y);
}

template <typename Blit>
void GameFont::Draw(DibBitmap& bitmap, std::string_view text, int x, Blit blit) const {
    // 64-bit, so that adding advances to a large x cannot overflow; the check in the loop holds
    // the pen below the bitmap's width before the cast to int.
    long long pen = x;
    for (char ch : text) {
        // Advances are never negative: nothing after this can show.
        if (pen >= bitmap.Width()) break;
        const auto c = static_cast<std::uint8_t>(ch);
        const int frame = FrameOf(c);
        if (frame < 0) continue;
        blit(frame, static_cast<int>(pen));
        pen += glyphs[c].advance;
    }
}

void GameFont::DrawText(DibBitmap& bitmap, std::string_view text, int x, int y) const {
    Draw(bitmap, text, x, [&](int frame, int pen) { BlitDc6Frame(dc6, bitmap, frame, pen, y); });
}

void GameFont::DrawTextMapped(DibBitmap& bitmap, std::string_view text, int x, int y, ColorMap map) const {
    Draw(bitmap, text, x, [&](int frame, int pen) { BlitDc6FrameMapped(dc6, bitmap, frame, pen, y, map); });
}

}  // namespace kq
