// Up-down controls: two arrow buttons stacked, repeating while held. The
// position and the buddy's text are the model's business.
#include <algorithm>

#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Repeat_Button.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

// The group stands for both arrows when the view is shown, hidden or moved. A press runs from an
// arrow's callback through Spin to the model; no count is kept here.
class UpDownView final : public FltkView {
public:
    UpDownView(ViewHost& host, const WindowRecord& r) : FltkView(host, r.hwnd) {
        // Fl_Group's constructor makes the group current, so the arrows created before end()
        // become its children without being added.
        group_ = new Fl_Group(r.x, r.y, r.width, r.height);
        // FLTK then only shifts the children when the group is resized, so Place sets both arrows'
        // sizes itself.
        group_->resizable(nullptr);
        // The digit in an FLTK symbol label is a keypad direction: 8 up, 2 down.
        up_ = NewArrow("@8>", OnUp);
        down_ = NewArrow("@2>", OnDown);
        group_->end();
        Place(r.x, r.y, r.width, r.height);
    }
    Fl_Widget* Widget() const override { return group_; }

    void Place(int x, int y, int width, int height) override {
        group_->resize(x, y, width, height);
        // The lower arrow takes the odd pixel: height 23 gives 11 above and 12 below, with no gap.
        int upper = height / 2;
        up_->resize(x, y, width, upper);
        down_->resize(x, y + upper, width, height - upper);
    }

private:
    Fl_Repeat_Button* NewArrow(const char* symbol, Fl_Callback* callback) {
        auto* arrow = new Fl_Repeat_Button(group_->x(), group_->y(), group_->w(), group_->h() / 2, symbol);
        UseFaceLook(*arrow);
        arrow->labelsize(7);
        arrow->labelcolor(FL_FOREGROUND_COLOR);
        // Pressing an arrow leaves the keyboard focus where it was.
        arrow->clear_visible_focus();
        arrow->callback(callback, this);
        return arrow;
    }
    static void OnUp(Fl_Widget*, void* data) { static_cast<UpDownView*>(data)->Spin(+1); }
    static void OnDown(Fl_Widget*, void* data) { static_cast<UpDownView*>(data)->Spin(-1); }
    void Spin(int delta) {
        Deliver([this, delta] { InputSpin(Handle(), delta); });
    }

    Fl_Group* group_ = nullptr;
    Fl_Repeat_Button* up_ = nullptr;
    Fl_Repeat_Button* down_ = nullptr;
};

}  // namespace

std::unique_ptr<FltkView> MakeUpDownView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<UpDownView>(host, record);
}

}  // namespace kq
