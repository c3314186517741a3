// Edit controls: an FLTK input line that reports every change of its text.
#include <string_view>

#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Multiline_Input.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

// FLTK 1.3 input lines lay their text out from the left only. An ES_RIGHT
// line gives its text a narrower area at the right end of the box while the
// text fits, for drawing and for the mouse alike; longer text scrolls as
// in any line.
template <class Base>
class RightAlignedInput final : public Base {
public:
    using Base::Base;

    void draw() override {
        if (this->input_type() == FL_HIDDEN_INPUT) return;
        const Fl_Boxtype b = this->box();
        if (this->damage() & FL_DAMAGE_ALL) this->draw_box(b, this->color());
        const Area a = TextArea();
        this->drawtext(a.x, a.y, a.w, a.h);
    }
    int handle(int event) override {
        if (event != FL_PUSH && event != FL_DRAG && event != FL_RELEASE) return Base::handle(event);
        if (event == FL_PUSH && Fl::focus() != this) {
            Fl::focus(this);
            this->handle(FL_FOCUS);
        }
        const Area a = TextArea();
        return this->handletext(event, a.x, a.y, a.w, a.h);
    }

private:
    struct Area {
        int x, y, w, h;
    };
    // The box's inside, narrowed from the left to the text's width and the
    // cursor's room.
    Area TextArea() const {
        const Fl_Boxtype b = this->box();
        Area a{this->x() + Fl::box_dx(b), this->y() + Fl::box_dy(b), this->w() - Fl::box_dw(b),
               this->h() - Fl::box_dh(b)};
        fl_font(this->textfont(), this->textsize());
        const int text = static_cast<int>(fl_width(this->value(), this->size())) + 4;
        if (text < a.w) {
            a.x += a.w - text;
            a.w = text;
        }
        return a;
    }
};

Fl_Input* NewInput(const WindowRecord& r) {
    if (r.style & ES_MULTILINE) return new Fl_Multiline_Input(r.x, r.y, r.width, r.height);
    const bool right = (r.style & ES_RIGHT) != 0;
    if (r.style & ES_NUMBER)
        return right ? new RightAlignedInput<Fl_Int_Input>(r.x, r.y, r.width, r.height)
                     : new Fl_Int_Input(r.x, r.y, r.width, r.height);
    return right ? static_cast<Fl_Input*>(new RightAlignedInput<Fl_Input>(r.x, r.y, r.width, r.height))
                 : new Fl_Input(r.x, r.y, r.width, r.height);
}

// ES_CENTER is shown from the left.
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
