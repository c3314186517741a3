// A child window that is not a control: its own canvas at its place in the
// top-level window, above the widgets made before it.
#include "platform/fltk/fltk_canvas_widget.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl_Widget.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

class ChildCanvasView final : public FltkView {
public:
    ChildCanvasView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd), canvas_(NewCanvasWidget(r.hwnd, r.x, r.y, r.width, r.height)) {}
    Fl_Widget* Widget() const override { return canvas_; }

private:
    Fl_Widget* canvas_;
};

}  // namespace

std::unique_ptr<FltkView> MakeChildCanvasView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<ChildCanvasView>(host, record);
}

}  // namespace kq
