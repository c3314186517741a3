#pragma once
// The widget that shows a window's client canvas and turns the mouse over it
// into the model's mouse messages, in client coordinates. It lies beneath the
// window's controls.
#include "platform/window_types.h"

class Fl_Widget;

namespace kq {

Fl_Widget* NewCanvasWidget(Hwnd hwnd, int x, int y, int width, int height);

}  // namespace kq
