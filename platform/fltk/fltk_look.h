#pragma once
// The look the widgets share. Colours come from the model's system colours,
// so widgets and the canvases the program paints agree.
#include "platform/device_context.h"

class Fl_Widget;

namespace kq {

// An FLTK colour (Fl_Color) for a colour reference.
unsigned FltkColor(ColorRef color);

// Button face behind the widget, dialog font size: buttons, labels, menus.
void UseFaceLook(Fl_Widget& widget);
// A white field with the dialog font: edits and lists.
void UseFieldLook(Fl_Widget& widget);

}  // namespace kq
