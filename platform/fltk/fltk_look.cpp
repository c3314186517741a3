/*
 * Turns colour references into FLTK colours and gives widgets their background colour and label
 * size.
 */
#include "platform/fltk/fltk_look.h"

#include "platform/fltk/fltk_view.h"
#include "platform/window_manager.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Widget.H>

#ifdef None
#undef None
#endif

namespace kq {

unsigned FltkColor(ColorRef color) {
    // A colour reference keeps red in its lowest byte, so 0x00800000 gives red 0, green 0 and blue
    // 128.
    return fl_rgb_color(static_cast<uchar>(color & 0xFF), static_cast<uchar>((color >> 8) & 0xFF),
                        static_cast<uchar>((color >> 16) & 0xFF));
}

void UseFaceLook(Fl_Widget& widget) {
    widget.color(FltkColor(GetSysColor(COLOR_BTNFACE)));
    widget.labelsize(ControlTextSize);
}

void UseFieldLook(Fl_Widget& widget) {
    widget.color(FltkColor(GetSysColor(COLOR_WINDOW)));
    widget.labelsize(ControlTextSize);
}

}  // namespace kq
