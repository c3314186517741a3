// Edit controls: an FLTK input line that reports every change of its text.
#include <string_view>

#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Multiline_Input.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

Fl_Input* NewInput(const WindowRecord& r) {
    if (r.style & ES_MULTILINE) return new Fl_Multiline_Input(r.x, r.y, r.width, r.height);
    if (r.style & ES_NUMBER) return new Fl_Int_Input(r.x, r.y, r.width, r.height);
    return new Fl_Input(r.x, r.y, r.width, r.height);
}

// FLTK 1.3 input lines draw their text from the left only, so ES_RIGHT and
// ES_CENTER cannot be shown.
class EditView final : public FltkView {
public:
    EditView(ViewHost& host, const WindowRecord& r) : FltkView(host, r.hwnd), input_(NewInput(r)) {
        UseFieldLook(*input_);
        input_->textsize(ControlTextSize);
        input_->box(FL_DOWN_BOX);
        input_->readonly((r.style & ES_READONLY) ? 1 : 0);
        input_->when(FL_WHEN_CHANGED);
        input_->callback(OnChanged, this);
    }
    Fl_Widget* Widget() const override { return input_; }

    void ShowText(const WindowRecord& r) override {
        // Only a different text is written back, so typing keeps the cursor.
        if (Text() == r.text) return;
        input_->value(r.text.c_str(), static_cast<int>(r.text.size()));
    }

private:
    static void OnChanged(Fl_Widget*, void* data) {
        auto* self = static_cast<EditView*>(data);
        self->Deliver([self] { InputEditText(self->Handle(), self->Text()); });
    }

    std::string_view Text() const { return {input_->value(), static_cast<std::size_t>(input_->size())}; }

    Fl_Input* input_;
};

}  // namespace

std::unique_ptr<FltkView> MakeEditView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<EditView>(host, record);
}

}  // namespace kq
