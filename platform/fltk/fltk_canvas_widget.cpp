/*
 * Shows a window's canvas pixels in an FLTK widget and sends the mouse over it to the model. The
 * widget keeps the window's handle, not its canvas: every draw asks WindowCanvas again and lets
 * FLTK pull the lines through CopyLine. Mouse events take the other way, through Send to
 * InputMouse.
 */
#include "platform/fltk/fltk_canvas_widget.h"

#include <algorithm>

#include "platform/fltk/fltk_input_mapping.h"
#include "platform/fltk/fltk_look.h"
#include "platform/window_manager.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

class CanvasWidget final : public Fl_Widget {
public:
    CanvasWidget(Hwnd hwnd, int x, int y, int w, int h) : Fl_Widget(x, y, w, h), hwnd_(hwnd) {
        box(FL_NO_BOX);
        color(FltkColor(GetSysColor(COLOR_BTNFACE)));
    }

    int handle(int event) override {
        switch (event) {
        case FL_PUSH:
        case FL_RELEASE: {
            int button = Fl::event_button();
            // Other buttons are taken but not reported. As the push is taken, FLTK still sends the
            // drags that follow it here.
            if (button != FL_LEFT_MOUSE && button != FL_RIGHT_MOUSE) return 1;
            bool left = button == FL_LEFT_MOUSE;
            std::uint32_t message = event == FL_PUSH ? (left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)
                                                     : (left ? WM_LBUTTONUP : WM_RBUTTONUP);
            Send(message);
            return 1;
        }
        case FL_DRAG:
        case FL_MOVE: Send(WM_MOUSEMOVE); return 1;
        // Taking enter makes the canvas the widget below the mouse, which
        // then gets the moves; taking focus gives the window's keys a home.
        case FL_ENTER:
        case FL_LEAVE:
        case FL_FOCUS:
        case FL_UNFOCUS: return 1;
        default: return Fl_Widget::handle(event);
        }
    }

protected:
    void draw() override {
        Canvas* canvas = WindowCanvas(hwnd_);
        int shownW = canvas ? std::min(canvas->Width(), w()) : 0;
        int shownH = canvas ? std::min(canvas->Height(), h()) : 0;
        if (shownW > 0 && shownH > 0) {
            // CopyLine reads source_, which is set just for this call: fl_draw_image asks for its
            // lines before it returns.
            source_ = canvas;
            fl_draw_image(CopyLine, this, x(), y(), shownW, shownH, 3);
            source_ = nullptr;
        }
        // Beyond the canvas (a window larger than its pixels): the face colour.
        fl_color(color());
        // The strips do not overlap: a 300x200 canvas in a 320x240 widget leaves 20x240 at the
        // right and 300x40 below. Without a canvas the first strip covers the whole widget.
        if (shownW < w()) fl_rectf(x() + shownW, y(), w() - shownW, h());
        if (shownH < h()) fl_rectf(x(), y() + shownH, shownW, h() - shownH);
    }

private:
    // One line of the canvas as RGB bytes, as FLTK asks for it.
    static void CopyLine(void* data, int x, int y, int w, uchar* out) {
        const Canvas& canvas = *static_cast<CanvasWidget*>(data)->source_;
        auto line = canvas.Pixels().subspan(static_cast<std::size_t>(y) * canvas.Width() + x, w);
        for (std::uint32_t pixel : line) {
            *out++ = static_cast<uchar>(pixel >> 16);
            *out++ = static_cast<uchar>(pixel >> 8);
            *out++ = static_cast<uchar>(pixel);
        }
    }

    // FLTK gives the mouse relative to its window. Subtracting the widget's place makes it
    // relative to the canvas: 55 over a widget at 40 becomes 15.
    void Send(std::uint32_t message) {
        InputMouse(hwnd_, message, MouseKeysFor(message, Fl::event_state()), Fl::event_x() - x(),
                   Fl::event_y() - y());
    }

    Hwnd hwnd_;
    const Canvas* source_ = nullptr;
};

}  // namespace

Fl_Widget* NewCanvasWidget(Hwnd hwnd, int x, int y, int width, int height) {
    return new CanvasWidget(hwnd, x, y, width, height);
}

}  // namespace kq
