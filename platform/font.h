#pragma once
// Logical fonts. A font names what it wants (face, cell height, weight,
// slant, escapement). "MS Sans Serif" is drawn with Wine's bitmap face of
// that name at the sizes it holds (13, 16 and 20 pixels; upright, regular),
// else, like "Tahoma", with Wine's Tahoma; "Arial" with Liberation Sans;
// everything else, and whatever is missing, with DejaVu Sans. Both backends draw text through the same
// FreeType faces, so they show the same pixels.
#include <optional>
#include <string>
#include <string_view>

namespace kq {

struct FontRequest {
    std::string face = "MS Sans Serif";
    // Pixel height of the character cell (ascent + descent). As with the
    // window system's logical fonts, a negative value asks for that many
    // pixels of em height instead and 0 for the default of 11.
    int height = 11;
    int weight = 400;    // 700 = bold; 0 counts as 400
    int escapement = 0;  // tenths of a degree, counter-clockwise
    bool italic = false;
};

class SizedFace;  // text_renderer.h

// Immutable once made; a font handle is a const Font*.
class Font {
public:
    explicit Font(FontRequest wanted);

    const FontRequest& Request() const { return request_; }

    // Metrics of the face at this size, unrotated. Without a face they are
    // estimated from the height, so layout still works.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int Height() const { return ascent_ + descent_; }
    // The average advance of the letters a-z and A-Z, rounded: the
    // horizontal dialog base unit of a dialog in this font.
    int AverageCharWidth() const { return averageCharWidth_; }
    // The face's own average character width, as text metrics report it:
    // default tab stops lie eight of these apart.
    int TextAverageWidth() const { return textAverageWidth_; }

    // False when fontconfig found no usable face: the font then draws nothing
    // and its texts measure 0 wide.
    bool HasFace() const { return face_ != nullptr; }
    // Sum of the advances of the text's characters (bytes in Windows-1252),
    // unrotated, capped at the largest int.
    int TextWidth(std::string_view text) const;

    // For the text painter.
    const SizedFace* Face() const { return face_; }

private:
    FontRequest request_;
    const SizedFace* face_ = nullptr;
    int ascent_ = 0;
    int descent_ = 0;
    int averageCharWidth_ = 0;
    int textAverageWidth_ = 0;
};

// A font file of Wine's ("tahoma.ttf"), where data files live
// ($XDG_DATA_DIRS/wine/fonts, by default under /usr/local/share and
// /usr/share); nothing when it is not installed.
std::optional<std::string> WineFontFile(std::string_view fileName);

// The process-wide stock font of dialogs and controls: "MS Sans Serif"
// 8 points, a 13-pixel cell.
const Font& DialogFont();

}  // namespace kq
