#include "platform/model_message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/resources.h"
#include "platform/window_manager.h"
#include "platform/window_manager_state.h"

namespace kq {

namespace {

const char* IconText(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return "i";
    case MessageIcon::Warning: return "!";
    case MessageIcon::Error: return "X";
    case MessageIcon::Question: return "?";
    case MessageIcon::None: break;
    }
    return nullptr;
}

// Uses the window manager without a null check, so Show has to test for one first.
bool PaintInProgress() {
    for (Hwnd hwnd : AllWindows()) {
        const WindowEntry* e = CurrentWindowManager()->Find(hwnd);
        if (e && e->paintContext) return true;
    }
    return false;
}

// The window the box belongs to: the last top-level window shown and enabled.
Hwnd ActiveWindow() {
    const std::vector<Hwnd> tops = TopLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (IsWindowVisible(*it) && IsWindowEnabled(*it)) return *it;
    return 0;
}

// Rounds up so that text is not cut: a unit is a quarter of the average character width, so with a
// width of 6, 10 pixels give (40 + 5) / 6 = 7 units.
int PixelsToUnitsX(int pixels) { return (pixels * 4 + DialogFont().AverageCharWidth() - 1) / DialogFont().AverageCharWidth(); }

// Lives on Show's stack and reaches BoxProc as a pointer. That works because the modal call
// returns only once the box has ended.
struct BoxState {
    bool cancelable;  // Escape and the close box answer Cancel (or OK alone)
    int escapeAnswer;
};

LResult BoxProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowUserData(hwnd, lParam);
        return 1;
    }
    // Stays null until WM_INITDIALOG has stored the pointer, hence the `state` tests below.
    const auto* state = reinterpret_cast<const BoxState*>(GetWindowUserData(hwnd));
    if (message == WM_COMMAND && state) {
        int id = LoWord(wParam);
        // Escape presses IDCANCEL: a box without Cancel answers with its
        // only button, or not at all.
        if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL)) {
            // A Yes/No box swallows Escape here: the message counts as handled and the box stays
            // open.
            if (!state->cancelable) return 1;
            id = state->escapeAnswer;
        }
        EndDialog(hwnd, id);
        return 1;
    }
    if (message == WM_CLOSE && state) {
        if (state->cancelable) EndDialog(hwnd, state->escapeAnswer);
        return 1;
    }
    return 0;
}

}  // namespace

MessageResult ModelMessageBoxService::Show(const MessageBoxRequest& request) {
    if (!CurrentWindowManager() || PaintInProgress()) return fallback_.Show(request);

    const std::vector<MessageButtonChoice> choices = MessageButtonChoices(request.buttons);
    const Font& font = DialogFont();
    // The text's lines, measured in the dialog font.
    std::vector<std::string> lines(1);
    for (char c : request.text) {
        if (c == '\n') lines.emplace_back();
        else if (c != '\r') lines.back() += c;
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, font.TextWidth(line));

    // Dialog units: margins of 7, the icon 20 square, lines 8 high, buttons 50 x 14 six apart.
    const char* icon = IconText(request.icon);
    const int textLeft = icon ? 7 + 20 + 7 : 7;
    const int textUnits = std::min(PixelsToUnitsX(textWidth) + 2, 320);
    const int textHeight = static_cast<int>(lines.size()) * 8;
    const int buttonsWidth = static_cast<int>(choices.size()) * 56 - 6;
    // Wide enough for the caption too: a window manager's title bar draws it
    // in a larger, bold face beside its icon and buttons, and cuts what does
    // not fit ("Notice" showing as "..." in a box as narrow as its text).
    constexpr int TitleBarPixels = 130;
    const int captionUnits = std::min(PixelsToUnitsX(font.TextWidth(request.caption) * 5 / 4 + TitleBarPixels), 400);
    const int width = std::max({textLeft + textUnits + 7, buttonsWidth + 14, captionUnits});
    const int buttonTop = 7 + std::max(textHeight, icon ? 20 : 0) + 10;

    DialogTemplate t;
    t.id = MessageBoxTemplateFirst + open_;
    t.caption = request.caption;
    t.width = width;
    t.height = buttonTop + 14 + 7;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    if (icon) t.controls.push_back({-1, StaticClass, icon, 7, 7, 20, 20, WS_CHILD | WS_VISIBLE | SS_CENTER});
    t.controls.push_back({-1, StaticClass, request.text, textLeft, 7, textUnits, textHeight,
                          WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX});
    int x = (width - buttonsWidth) / 2;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const std::uint32_t kind = i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        t.controls.push_back({static_cast<int>(choices[i].result), ButtonClass, choices[i].caption, x, buttonTop, 50,
                              14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind});
        x += 56;
    }
    RegisterDialogTemplate(t);

    const bool cancelable = request.buttons == MessageButtons::Ok ||
                            std::any_of(choices.begin(), choices.end(),
                                        [](const MessageButtonChoice& c) { return c.result == MessageResult::Cancel; });
    BoxState state{cancelable, static_cast<int>(request.buttons == MessageButtons::Ok ? MessageResult::Ok
                                                                                      : MessageResult::Cancel)};
    ++open_;
    const LResult answer = DialogBoxParam(t.id, ActiveWindow(), BoxProc, reinterpret_cast<LParam>(&state));
    --open_;
    for (const MessageButtonChoice& c : choices)
        if (answer == static_cast<LResult>(c.result)) return c.result;
    // Ended without a button (the program quit meanwhile): the first one.
    return FirstButton(request.buttons);
}

}  // namespace kq
