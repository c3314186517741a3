/*
 * Passes placement, focus and bounds on to whatever widget a view returns from Widget(), and picks
 * the view for a control from its record's kind.
 */
#include "platform/fltk/fltk_view.h"

#include <FL/Fl_Widget.H>

// X11 headers define None, which would eat ControlKind::None.
#ifdef None
#undef None
#endif

namespace kq {

// Enough for a view whose outermost widget lays out its own inside; one with parts to arrange,
// such as the up-down control, overrides this.
void FltkView::Place(int x, int y, int width, int height) { Widget()->resize(x, y, width, height); }

// A widget that is hidden or inactive refuses the focus; the result is ignored.
void FltkView::TakeFocus() { Widget()->take_focus(); }

void FltkView::Bounds(int& x, int& y, int& width, int& height) const {
    const Fl_Widget* widget = Widget();
    x = widget->x();
    y = widget->y();
    width = widget->w();
    height = widget->h();
}

std::unique_ptr<FltkView> MakeControlView(ViewHost& host, const WindowRecord& record) {
    // Without a default case the compiler can warn when a new kind has no view.
    switch (record.kind) {
    case ControlKind::Static: return MakeStaticView(host, record);
    case ControlKind::Frame: return MakeFrameView(host, record);
    case ControlKind::GroupBox: return MakeGroupBoxView(host, record);
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: return MakeButtonView(host, record);
    case ControlKind::Edit: return MakeEditView(host, record);
    case ControlKind::ComboBox: return MakeComboBoxView(host, record);
    case ControlKind::ListBox: return MakeListBoxView(host, record);
    case ControlKind::ListView: return MakeListViewView(host, record);
    case ControlKind::UpDown: return MakeUpDownView(host, record);
    case ControlKind::Progress: return MakeProgressView(host, record);
    case ControlKind::None: break;
    }
    return nullptr;
}

}  // namespace kq
