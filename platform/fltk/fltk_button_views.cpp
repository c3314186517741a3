// Push buttons, check boxes and radio buttons. Every button is an FLTK
// button of the normal type: it shows the model's check state and falls back
// to it when released, and the model (not the widget) decides what a click
// changes.
#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Round_Button.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

Fl_Button* NewButton(const WindowRecord& r) {
    bool pushLike = (r.style & BS_PUSHLIKE) != 0;
    if (r.kind == ControlKind::CheckBox && !pushLike) return new Fl_Check_Button(r.x, r.y, r.width, r.height);
    if (r.kind == ControlKind::RadioButton && !pushLike) return new Fl_Round_Button(r.x, r.y, r.width, r.height);
    // Push buttons, and check boxes and radio buttons that look like them:
    // pressed while checked.
    return new Fl_Button(r.x, r.y, r.width, r.height);
}

class ButtonView final : public FltkView {
public:
    ButtonView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd), button_(NewButton(r)), showsCheck_(r.kind != ControlKind::PushButton) {
        UseFaceLook(*button_);
        button_->type(FL_NORMAL_BUTTON);
        button_->when(FL_WHEN_RELEASE);
        button_->callback(OnClick, this);
    }
    Fl_Widget* Widget() const override { return button_; }

    void ShowText(const WindowRecord& r) override {
        if (button_->label() && r.text == button_->label()) return;
        button_->copy_label(r.text.c_str());
    }
    void ShowState(const WindowRecord& r) override {
        if (!showsCheck_) return;
        // An indeterminate box shows as checked: FLTK buttons have two states.
        button_->value(r.check != BST_UNCHECKED ? 1 : 0);
    }

private:
    static void OnClick(Fl_Widget*, void* data) {
        auto* self = static_cast<ButtonView*>(data);
        self->Deliver([self] { InputClick(self->Handle()); });
    }

    Fl_Button* button_;
    bool showsCheck_;
};

}  // namespace

std::unique_ptr<FltkView> MakeButtonView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<ButtonView>(host, record);
}

}  // namespace kq
