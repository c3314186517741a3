// The text half of DeviceContext: fonts, background mode, text output.
#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "platform/device_context.h"
#include "platform/drawn_text.h"
#include "platform/font.h"
#include "platform/text_painter.h"

namespace kq {

namespace {

// Division rounded towards minus infinity, where C++ rounds towards zero: -7 / 48 gives q = 0 with
// a remainder, and the differing signs lower it to -1. NextTabStop relies on this for a pen left
// of the tab origin.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

// Where a tab at `pen` moves the pen (both absolute x).
long long NextTabStop(long long pen, std::span<const int> stops, int origin, int averageCharWidth) {
    if (stops.size() >= 2) {
        // The first stop right of the pen wins, in the order given. With origin 10 and stops 40
        // and 100, a pen at 60 passes 50 and lands on 110.
        for (const int stop : stops)
            if (static_cast<long long>(origin) + stop > pen) return static_cast<long long>(origin) + stop;
        return pen;
    }
    long long interval = stops.empty() ? 0 : stops[0];
    if (interval <= 0) interval = 8LL * std::max(1, averageCharWidth);
    // A pen exactly on a stop moves to the next one: with origin 0 and interval 48, pen 20 goes to
    // 48 and pen 48 to 96. With origin 10, pen 3 goes to 10 itself.
    return origin + (FloorDiv(pen - origin, interval) + 1) * interval;
}

// Pen positions are summed in 64 bits, so long text saturates here instead of wrapping when it is
// handed out as int.
int ClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

const Font* DeviceContext::SelectFont(const Font* font) {
    const Font* previous = &CurrentFont();
    font_ = font;
    return previous;
}

const Font& DeviceContext::CurrentFont() const { return font_ ? *font_ : DialogFont(); }

int DeviceContext::SetBkMode(int mode) {
    if (mode != BkTransparent && mode != BkOpaque) return 0;
    return std::exchange(bkMode_, mode);
}

long long DeviceContext::DrawLine(int x, int y, std::string_view text, bool tabbed, std::span<const int> tabStops,
                                  int tabOrigin) {
    const Font& font = CurrentFont();

    // Lay the line out first: opaque mode fills the whole cell, tab gaps
    // included, before any glyph is drawn.
    struct Run {
        long long offset;
        std::string_view text;
    };
    // Each run's offset is relative to x along the unrotated baseline. There is at least one run,
    // even for empty text, and a trailing tab adds an empty one.
    CountedVector<Run> runs;
    long long pen = x;
    std::string_view rest = text;
    while (true) {
        const std::size_t tab = tabbed ? rest.find('\t') : std::string_view::npos;
        const std::string_view piece = rest.substr(0, tab);
        runs.push_back({pen - x, piece});
        pen += font.TextWidth(piece);
        if (tab == std::string_view::npos) break;
        pen = NextTabStop(pen, tabStops, tabOrigin, font.TextAverageWidth());
        rest.remove_prefix(tab + 1);
    }
    if (sink_) {
        DrawnText drawn{std::string(text), x, y, font.Request().escapement, {}};
        // The first run starts at x and follows no tab, so columns begin with the second.
        for (std::size_t i = 1; i < runs.size(); ++i) drawn.columns.push_back(ClampToInt(x + runs[i].offset));
        sink_->OnTextDrawn(drawn);
    }

    // Without a face nothing is drawn, not even the background.
    if (!font.HasFace()) return pen - x;
    TextPainter painter(surface_, colors_, font, x, y, textColor_);
    if (bkMode_ == BkOpaque) painter.FillCell(pen - x, backgroundColor_);
    for (const Run& run : runs) painter.DrawRun(run.offset, run.text);
    return pen - x;
}

bool DeviceContext::TextOut(int x, int y, std::string_view text) {
    DrawLine(x, y, text, false, {}, 0);
    return CurrentFont().HasFace();
}

DeviceContext::TextSize DeviceContext::GetTextExtent(std::string_view text) const {
    const Font& font = CurrentFont();
    return {font.TextWidth(text), font.Height()};
}

DeviceContext::TextSize DeviceContext::TabbedTextOut(int x, int y, std::string_view text,
                                                     std::span<const int> tabStops, int tabOrigin) {
    const long long width = DrawLine(x, y, text, true, tabStops, tabOrigin);
    return {ClampToInt(width), CurrentFont().Height()};
}

void DeviceContext::DrawRotatedText(int x, int y, std::string_view text, int escapement) {
    FontRequest wanted = CurrentFont().Request();
    wanted.face = "Arial";
    wanted.escapement = escapement;
    const Font turned(std::move(wanted));
    // `turned` lives only in this function, so the earlier font has to be selected again before
    // returning or font_ would dangle.
    const Font* previous = SelectFont(&turned);
    TextOut(x, y, text);
    SelectFont(previous);
    SetBkMode(BkOpaque);
}

}  // namespace kq
