/*
 * Lays out and runs a modal message box, returning the result of the button pressed. Show measures
 * the text, buttons and caption first, derives the window size from them, then creates the widgets
 * and waits until the window is hidden. Each button, and the window's own close callback, carries
 * a ButtonBinding that AnswerWith copies into the shared DialogState before hiding the window.
 */
#include "platform/fltk/fltk_message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

// fl_draw.H brings in Xlib, whose None macro would eat MessageIcon::None.
#ifdef None
#undef None
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace kq {

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 50;
constexpr int ButtonHeight = 25;
constexpr int MinimumButtonWidth = 80;
constexpr int ButtonGap = 8;
constexpr int MaximumTextWidth = 480;
// Room a window manager's title bar takes beside the caption: the icon and
// the close, maximise and minimise buttons, with its margins.
constexpr int TitleBarButtons = 130;
// Wide enough for the caption in a bold title font a little larger than the
// dialog's, so that a title bar does not cut it.
int CaptionWidth(const std::string& caption) {
    fl_font(FL_HELVETICA_BOLD, FL_NORMAL_SIZE + 2);
    const int width = static_cast<int>(fl_width(caption.c_str()));
    // fl_font changes the one current font that fl_measure and fl_width use, so the dialog font is
    // put back for later measuring.
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    return width + TitleBarButtons;
}

struct IconLook {
    const char* letter;
    Fl_Color color;
};

// A null letter means no icon; Show then leaves out the badge and its column.
IconLook LookOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return {"i", FL_BLUE};
    case MessageIcon::Warning: return {"!", FL_DARK_YELLOW};
    case MessageIcon::Error: return {"X", FL_RED};
    case MessageIcon::Question: return {"?", FL_BLUE};
    case MessageIcon::None: break;
    }
    return {nullptr, FL_BLACK};
}

constexpr Fl_Align TextAlign = FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;

// The message drawn verbatim: a label would read "@..." as a symbol name.
class MessageText final : public Fl_Widget {
public:
    // Keeps only the pointer, so the text must outlive the widget; the request does, as Show
    // returns after the window is done.
    MessageText(int x, int y, int w, int h, const char* text) : Fl_Widget(x, y, w, h), text_(text) {}

protected:
    void draw() override {
        fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
        fl_color(FL_FOREGROUND_COLOR);
        fl_draw(text_, x(), y(), w(), h(), TextAlign, nullptr, 0);
    }

private:
    const char* text_;
};

struct DialogState {
    Fl_Window* window = nullptr;
    MessageResult answer = MessageResult::Cancel;
};

// Passed to AnswerWith by address, so a binding must not move or die while its widget can still
// call back.
struct ButtonBinding {
    DialogState* state;
    MessageResult result;
};

void AnswerWith(Fl_Widget*, void* data) {
    auto* binding = static_cast<ButtonBinding*>(data);
    binding->state->answer = binding->result;
    binding->state->window->hide();
}

}  // namespace

MessageResult FltkMessageBoxService::Show(const MessageBoxRequest& request) {
    // At least one choice is needed: the gap count, the closing answer and the initial focus all
    // rely on it.
    std::vector<MessageButtonChoice> choices = MessageButtonChoices(request.buttons);
    IconLook look = LookOf(request.icon);

    // Asking for the screen opens the display, which measuring text needs.
    int screenX = 0, screenY = 0, screenW = 0, screenH = 0;
    Fl::screen_work_area(screenX, screenY, screenW, screenH);

    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int textW = 0, textH = 0;
    // Width 0 measures without wrapping. Text wider than 480 is measured again with that width as
    // the wrap limit, which gives the taller, wrapped height.
    fl_measure(request.text.c_str(), textW, textH, 0);
    if (textW > MaximumTextWidth) {
        textW = MaximumTextWidth;
        textH = 0;
        fl_measure(request.text.c_str(), textW, textH, 0);
    }
    // An empty message still gets the height of one line.
    textH = std::max(textH, fl_height());

    std::vector<int> buttonWidths;
    int buttonsW = 0;
    for (const MessageButtonChoice& choice : choices) {
        int w = 0, h = 0;
        fl_measure(choice.caption, w, h, 0);
        // A caption 40 wide gives the minimum of 80, one 70 wide gives 94.
        buttonWidths.push_back(std::max(MinimumButtonWidth, w + 24));
        buttonsW += buttonWidths.back();
    }
    buttonsW += ButtonGap * static_cast<int>(choices.size() - 1);

    int textX = look.letter ? Margin + IconSize + Margin : Margin;
    int bodyH = look.letter ? std::max(IconSize, textH) : textH;
    // A long caption widens the window only up to the screen less both margins, though that limit
    // is never below 240.
    const int captionW = std::min(CaptionWidth(request.caption), std::max(240, screenW - 2 * Margin));
    int windowW = std::max({textX + textW + Margin, buttonsW + 2 * Margin, 240, captionW});
    int windowH = Margin + bodyH + Margin + ButtonHeight + Margin;

    DialogState state;
    std::vector<ButtonBinding> bindings;
    // Without the reserve a growing vector would move its elements and leave the buttons with
    // dangling binding pointers.
    bindings.reserve(choices.size());

    Fl_Window window(windowW, windowH);
    state.window = &window;
    window.copy_label(request.caption.c_str());
    if (look.letter) {
        // Created while the window is the current group, so the window owns this and the widgets
        // below and deletes them with itself.
        auto* icon = new Fl_Box(Margin, Margin, IconSize, IconSize, look.letter);
        icon->box(FL_THIN_UP_BOX);
        icon->color(FL_WHITE);
        icon->labelfont(FL_TIMES_BOLD);
        icon->labelsize(34);
        icon->labelcolor(look.color);
    }
    // Centres short text beside the icon: with a body of 50 and text of 18 it starts at 12 + 16 =
    // 28.
    int textY = Margin + (bodyH - textH) / 2;
    new MessageText(textX, textY, windowW - textX - Margin, textH, request.text.c_str());

    int buttonX = (windowW - buttonsW) / 2;
    int buttonY = windowH - Margin - ButtonHeight;
    Fl_Button* first = nullptr;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        Fl_Button* button = i == 0 ? new Fl_Return_Button(buttonX, buttonY, buttonWidths[i], ButtonHeight)
                                   : new Fl_Button(buttonX, buttonY, buttonWidths[i], ButtonHeight);
        button->label(choices[i].caption);
        bindings.push_back(ButtonBinding{&state, choices[i].result});
        button->callback(AnswerWith, &bindings.back());
        if (!first) first = button;
        buttonX += buttonWidths[i] + ButtonGap;
    }
    window.end();

    // Escape and the close box come through the window's callback.
    bool hasCancel = std::any_of(choices.begin(), choices.end(),
                                 [](const MessageButtonChoice& c) { return c.result == MessageResult::Cancel; });
    // With Yes and No only, closing the window answers No, the last choice.
    ButtonBinding closing{&state, hasCancel ? MessageResult::Cancel : choices.back().result};
    window.callback(AnswerWith, &closing);

    // One third of the free height goes above the window, so it sits a little over the middle.
    window.position(screenX + (screenW - windowW) / 2, screenY + (screenH - windowH) / 3);
    window.set_modal();
    window.show();
    first->take_focus();
    while (window.shown()) Fl::wait();
    return state.answer;
}

}  // namespace kq
