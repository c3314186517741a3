// Progress bars. A bar moves while the program is busy and not waiting for
// input, so a change is drawn at once.
#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Progress.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

constexpr ColorRef BarColor = 0x00800000;  // navy, as 0x00BBGGRR

class ProgressView final : public FltkView {
public:
    ProgressView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd), bar_(new Fl_Progress(r.x, r.y, r.width, r.height)) {
        UseFaceLook(*bar_);
        bar_->box(FL_DOWN_BOX);
        bar_->selection_color(FltkColor(BarColor));
    }
    Fl_Widget* Widget() const override { return bar_; }

    void ShowState(const WindowRecord& r) override {
        auto minimum = static_cast<float>(r.rangeMin);
        auto maximum = static_cast<float>(r.rangeMax);
        auto value = static_cast<float>(r.position);
        if (bar_->minimum() == minimum && bar_->maximum() == maximum && bar_->value() == value) return;
        bar_->minimum(minimum);
        bar_->maximum(maximum);
        bar_->value(value);
        Fl::flush();
    }

private:
    Fl_Progress* bar_;
};

}  // namespace

std::unique_ptr<FltkView> MakeProgressView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<ProgressView>(host, record);
}

}  // namespace kq
