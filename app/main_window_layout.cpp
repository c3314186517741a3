#include "app/main_window_layout.h"

#include <array>

#include "app/main_window.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

// The share of the extra size an edge moves by. Across: Left is half the
// extra width (rounded down), Right the rest; down: Upper is half the extra
// height (rounded down, the preview's), Lower the rest (the lists').
enum class Share { None, First, Second, Whole };

struct Rule {
    int id;
    Share x, y, width, height;
};

constexpr Share N = Share::None;
constexpr Share F = Share::First;
constexpr Share S = Share::Second;
constexpr Share W = Share::Whole;

constexpr int LabelId = -1;  // "Direction" and "Frame" above their lists

constexpr std::array Rules = {
    // Left column: the information pane widens; the lists and button beside
    // it move right; the preview grows both ways; the buttons under it move
    // down with its bottom; the file list moves down and grows to the bottom.
    Rule{InformationFrameId, N, N, F, N},
    Rule{DirectionListId, F, N, N, N},
    Rule{FrameListId, F, N, N, N},
    Rule{PreviewButtonId, F, N, N, N},
    Rule{Dc6PreviewButtonId, F, N, N, N},
    Rule{LabelId, F, N, N, N},
    Rule{PreviewFrameId, N, N, F, F},
    Rule{RunFrameButtonId, N, F, N, N},
    Rule{RunDirectionButtonId, N, F, N, N},
    Rule{StepDownButtonId, N, F, N, N},
    Rule{StepModeButtonId, N, F, N, N},
    Rule{StepUpButtonId, N, F, N, N},
    Rule{StepHintId, F, F, N, N},
    Rule{FileListId, N, F, F, S},
    // Right column: moves right by the left column's share and widens by
    // its own; the top drawing area grows with the preview, the detail list
    // with the file list; the palette list and its row stay at the bottom.
    Rule{DrawingFrameTopId, F, N, S, F},
    Rule{DrawingFrameBottomId, F, F, S, N},
    Rule{DetailListId, F, F, S, S},
    Rule{PaletteListId, F, W, S, N},
    Rule{PaletteRadioId, F, W, N, N},
    Rule{IndexRadioId, F, W, N, N},
    Rule{ShiftRadioId, F, W, N, N},
    Rule{Pl2RadioId, F, W, N, N},
    Rule{MapNumberId, W, W, N, N},
    Rule{MapSpinnerId, W, W, N, N},
    Rule{HiddenListId, F, N, N, N},
    // The last row keeps its distance to the bottom; the size text widens.
    Rule{PanHintId, N, W, N, N},
    Rule{DirectionHintId, N, W, N, N},
    Rule{FileSizeLabelId, F, W, N, N},
    Rule{FileSourceLabelId, F, W, S, N},
};

int Part(Share share, int extra) {
    switch (share) {
    case Share::None: return 0;
    case Share::First: return extra / 2;
    case Share::Second: return extra - extra / 2;
    case Share::Whole: return extra;
    }
    return 0;
}

}  // namespace

Rect LaidOutControl(int id, const Rect& placed, int extraWidth, int extraHeight) {
    for (const Rule& rule : Rules) {
        if (rule.id != id) continue;
        const int dx = Part(rule.x, extraWidth);
        const int dy = Part(rule.y, extraHeight);
        return {placed.left + dx, placed.top + dy, placed.right + dx + Part(rule.width, extraWidth),
                placed.bottom + dy + Part(rule.height, extraHeight)};
    }
    return placed;
}

}  // namespace kq
