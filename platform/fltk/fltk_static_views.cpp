// Static texts, frames and group boxes: drawn, never interactive. None of
// them takes the mouse, so clicks and moves reach the canvas beneath, as
// they reach the window beneath a static control.
#include <algorithm>
#include <string>

#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_view.h"

#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

// The widgets keep their text as their label, which they draw themselves.
const char* TextOf(const Fl_Widget& widget) { return widget.label() ? widget.label() : ""; }

void ShowLabel(Fl_Widget& widget, const std::string& text) {
    if (text == TextOf(widget)) return;
    widget.copy_label(text.c_str());
    widget.redraw();
}

// Text drawn verbatim (a label would read "@..." as a symbol) on the button
// face, wrapped at words like a static control's text.
class StaticText final : public Fl_Widget {
public:
    StaticText(int x, int y, int w, int h, Fl_Align align) : Fl_Widget(x, y, w, h), align_(align) {
        box(FL_FLAT_BOX);
    }
    int handle(int) override { return 0; }

protected:
    void draw() override {
        draw_box();
        fl_push_clip(x(), y(), w(), h());
        fl_font(labelfont(), FittingSize());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(TextOf(*this), x(), y(), w(), h(), align_, nullptr, 0);
        fl_pop_clip();
    }

private:
    // Our faces run wider than the dialog font the layout was made for: a
    // text that would wrap past the control's bottom gets a smaller size
    // (down to a floor) rather than losing its last line.
    int FittingSize() const {
        constexpr int SmallestSize = 8;
        int size = labelsize();
        for (; size > SmallestSize; --size) {
            fl_font(labelfont(), size);
            int width = w(), height = 0;
            fl_measure(TextOf(*this), width, height, 0);
            if (height <= h()) break;
        }
        return size;
    }

    Fl_Align align_;
};

Fl_Align StaticAlign(std::uint32_t style) {
    Fl_Align align = FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: return align;
    case SS_RIGHT: return align | FL_ALIGN_RIGHT;
    default: return align | FL_ALIGN_LEFT;
    }
}

class StaticView final : public FltkView {
public:
    StaticView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd), text_(new StaticText(r.x, r.y, r.width, r.height, StaticAlign(r.style))) {
        UseFaceLook(*text_);
    }
    Fl_Widget* Widget() const override { return text_; }
    void ShowText(const WindowRecord& r) override { ShowLabel(*text_, r.text); }

private:
    StaticText* text_;
};

// An outline only; the inside shows whatever is beneath.
class FrameOutline final : public Fl_Widget {
public:
    FrameOutline(int x, int y, int w, int h, bool black) : Fl_Widget(x, y, w, h), black_(black) { box(FL_NO_BOX); }
    int handle(int) override { return 0; }

protected:
    void draw() override {
        if (black_) {
            fl_color(FL_BLACK);
            fl_rect(x(), y(), w(), h());
        } else {
            fl_draw_box(FL_ENGRAVED_FRAME, x(), y(), w(), h(), color());
        }
    }

private:
    bool black_;
};

class FrameView final : public FltkView {
public:
    FrameView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd),
          frame_(new FrameOutline(r.x, r.y, r.width, r.height, (r.style & SS_TYPEMASK) == SS_BLACKFRAME)) {
        UseFaceLook(*frame_);
    }
    Fl_Widget* Widget() const override { return frame_; }
    bool Transparent() const override { return true; }

private:
    FrameOutline* frame_;
};

// An etched frame whose top edge runs through the middle of its caption.
class GroupFrame final : public Fl_Widget {
public:
    GroupFrame(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) { box(FL_NO_BOX); }
    int handle(int) override { return 0; }

protected:
    void draw() override {
        constexpr int CaptionIndent = 8;
        const char* text = TextOf(*this);
        fl_font(labelfont(), labelsize());
        int lineHeight = fl_height();
        fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + lineHeight / 2, w(), h() - lineHeight / 2, color());
        if (!*text) return;
        int textW = 0, textH = 0;
        fl_measure(text, textW, textH, 0);
        textW = std::min(textW, w() - 2 * CaptionIndent);
        if (textW <= 0) return;
        fl_color(color());
        fl_rectf(x() + CaptionIndent - 2, y(), textW + 4, lineHeight);
        fl_push_clip(x() + CaptionIndent, y(), textW, lineHeight);
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(text, x() + CaptionIndent, y(), textW, lineHeight, FL_ALIGN_LEFT, nullptr, 0);
        fl_pop_clip();
    }
};

class GroupBoxView final : public FltkView {
public:
    GroupBoxView(ViewHost& host, const WindowRecord& r)
        : FltkView(host, r.hwnd), frame_(new GroupFrame(r.x, r.y, r.width, r.height)) {
        UseFaceLook(*frame_);
    }
    Fl_Widget* Widget() const override { return frame_; }
    bool Transparent() const override { return true; }
    void ShowText(const WindowRecord& r) override { ShowLabel(*frame_, r.text); }

private:
    GroupFrame* frame_;
};

}  // namespace

std::unique_ptr<FltkView> MakeStaticView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<StaticView>(host, record);
}

std::unique_ptr<FltkView> MakeFrameView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<FrameView>(host, record);
}

std::unique_ptr<FltkView> MakeGroupBoxView(ViewHost& host, const WindowRecord& record) {
    return std::make_unique<GroupBoxView>(host, record);
}

}  // namespace kq
