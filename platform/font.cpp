/*
 * Works out a font's metrics and text widths from the face found when it is made, or estimates the
 * metrics from the requested height when there is none.
 */
#include "platform/font.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "platform/text_renderer.h"

namespace kq {

// Members initialise in declaration order, so the lookup reads the filled request_, not the
// moved-from argument.
Font::Font(FontRequest wanted) : request_(std::move(wanted)), face_(FindSizedFace(request_)) {
    if (face_) {
        const FaceMetrics metrics = MetricsOf(*face_);
        ascent_ = metrics.ascent;
        descent_ = metrics.descent;
        averageCharWidth_ = metrics.averageCharWidth;
        textAverageWidth_ = metrics.textAverageWidth;
        return;
    }
    // No face: keep layout arithmetic sane (no zero widths to divide by).
    const long long height = request_.height;
    // A negative height is an em height, scaled by 6/5 to a cell: -10 gives 12, split into descent
    // 2 and ascent 10.
    const long long cell = height > 0 ? height : height < 0 ? -height * 6 / 5 : 11;
    const int clamped = static_cast<int>(std::clamp(cell, 1LL, 1000LL));
    descent_ = clamped / 5;
    ascent_ = clamped - descent_;
    averageCharWidth_ = std::max(1, clamped / 2);
    textAverageWidth_ = averageCharWidth_;
}

int Font::TextWidth(std::string_view text) const {
    if (!face_) return 0;
    long long width = 0;
    for (const char c : text) {
        // Where char is signed, bytes above 127 would be negative; the cast keeps them at 128 to
        // 255.
        width += CachedGlyph(*face_, static_cast<std::uint8_t>(c)).advance;
        if (width >= INT_MAX) return INT_MAX;
    }
    return static_cast<int>(width);
}

const Font& DialogFont() {
    // "MS Sans Serif" 8 points at 96 dots per inch: a 13-pixel cell.
    static const Font font{FontRequest{.height = 13}};
    return font;
}

}  // namespace kq
