#include "platform/fltk/fltk_top_level_view.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/resources.h"

#include "platform/fltk/fltk_canvas_widget.h"
#include "platform/fltk/fltk_input_mapping.h"
#include "platform/fltk/fltk_look.h"
#include "platform/fltk/fltk_widget_disposal.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_RGB_Image.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

bool IsAltKey(int key) { return key == FL_Alt_L || key == FL_Alt_R; }

// Keys the model hears. Alt combinations stay with FLTK, where they open the
// menu bar's menus and press buttons by their mnemonics; Tab moves the focus.
bool ModelKey() {
    int key = Fl::event_key();
    if (key == FL_Tab || IsAltKey(key) || (Fl::event_state() & FL_ALT)) return false;
    return VirtualKeyFor(key, Fl::event_state()) != 0 ||
           TypedCharacter({Fl::event_text(), static_cast<std::size_t>(Fl::event_length())}) != 0;
}

}  // namespace

// The window: input to a disabled window is swallowed here, as the window
// system swallows it, and FLTK never hides it by itself (Escape and the
// close box go to the model).
class TopWindow final : public Fl_Double_Window {
public:
    TopWindow(TopLevelView& view, int w, int h) : Fl_Double_Window(w, h), view_(&view) {}
    // The view is gone; the window waits for FLTK to delete it.
    void Forget() { view_ = nullptr; }

    // Without a resizable widget FLTK leaves the children where they are:
    // the model lays them out when it hears of the new size.
    void resize(int x, int y, int width, int height) override {
        const bool changed = x != this->x() || y != this->y() || width != w() || height != h();
        Fl_Double_Window::resize(x, y, width, height);
        if (view_ && changed) view_->Placed(x, y, width, height);
    }

    int handle(int event) override {
        if (!view_) return Fl_Double_Window::handle(event);
        switch (event) {
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOUSEWHEEL:
            if (!view_->AcceptsInput()) return 1;
            break;
        case FL_KEYBOARD:
            // Here when the focus widget did not want the key.
            if (ModelKey()) {
                view_->KeyPressed();
                return 1;
            }
            if (Fl::event_key() == FL_Tab) return Fl_Double_Window::handle(event);
            return 0;  // comes back as a shortcut
        case FL_SHORTCUT:
            if (Fl_Double_Window::handle(event)) return 1;
            // With no focus widget, keys arrive only as shortcuts.
            if (ModelKey()) {
                view_->KeyPressed();
                return 1;
            }
            return 0;
        case FL_KEYUP:
            view_->KeyReleased();
            return 1;
        // Files dragged from a file manager: accepted, and their paths
        // arrive as pasted text.
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_RELEASE: return view_->AcceptsInput() ? 1 : 0;
        case FL_PASTE:
            view_->FilesDropped(Fl::event_text() ? Fl::event_text() : "");
            return 1;
        default: break;
        }
        return Fl_Double_Window::handle(event);
    }

private:
    TopLevelView* view_;
};

namespace {

void OnWindowCallback(Fl_Widget*, void* data) {
    // FLTK's own Escape handling would land here too; Escape is a key.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    static_cast<TopLevelView*>(data)->CloseAsked();
}

void OnMenuCallback(Fl_Widget*, void* data) { static_cast<TopLevelView*>(data)->MenuPicked(); }

}  // namespace

TopLevelView::TopLevelView(ViewHost& host, const WindowRecord& r) : FltkView(host, r.hwnd) {
    window_ = new TopWindow(*this, std::max(1, r.width), std::max(1, r.height));
    window_->end();
    window_->resizable(nullptr);
    UseFaceLook(*window_);
    window_->callback(OnWindowCallback, this);
    sizable_ = (r.style & WS_THICKFRAME) != 0;
    // An owned window stays above its owner.
    if (r.owner) window_->set_non_modal();
    // A pop-up without a caption (the splash) has no title bar either.
    if ((r.style & WS_POPUP) && (r.style & WS_CAPTION) != WS_CAPTION) window_->border(0);

    canvas_ = NewCanvasWidget(r.hwnd, 0, 0, r.width, r.height);
    window_->insert(*canvas_, 0);

    if (r.isDialog && (r.style & DS_CENTER)) {
        int screenX = 0, screenY = 0, screenW = 0, screenH = 0;
        Fl::screen_work_area(screenX, screenY, screenW, screenH);
        int height = r.height + (r.menu ? MenuBarHeight : 0);
        window_->position(screenX + (screenW - r.width) / 2, screenY + (screenH - height) / 2);
    } else {
        window_->position(r.x, r.y);
    }
}

TopLevelView::~TopLevelView() {
    if (bar_) bar_->menu(nullptr);
    window_->Forget();
    DisposeWidget(window_);
}

Fl_Widget* TopLevelView::Widget() const { return window_; }

Fl_Widget* TopLevelView::MenuBarWidget() const { return bar_; }

void TopLevelView::ShowText(const WindowRecord& r) {
    if (window_->label() && r.text == window_->label()) return;
    window_->copy_label(r.text.c_str());
}

void TopLevelView::ShowIcon(const WindowRecord& r) {
    if (r.icon == shownIcon_) return;
    shownIcon_ = r.icon;
    const IconResource* icon = r.icon ? FindIcon(r.icon) : nullptr;
    if (!icon || icon->width <= 0 || icon->height <= 0 ||
        icon->pixels.size() != static_cast<std::size_t>(icon->width) * icon->height) {
        window_->icons(nullptr, 0);
        return;
    }
    // FLTK takes RGBA bytes; the window keeps its own copy of the image.
    std::vector<uchar> rgba;
    rgba.reserve(icon->pixels.size() * 4);
    for (std::uint32_t p : icon->pixels)
        for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uchar>(p >> shift));
    const Fl_RGB_Image image(rgba.data(), icon->width, icon->height, 4);
    window_->icon(&image);
}

void TopLevelView::ShowState(const WindowRecord& r) {
    if (r.visible && !window_->shown()) {
        ShowSizeRange();
        window_->show();
    }
    else if (!r.visible && window_->shown()) window_->hide();
}

void TopLevelView::ShowGeometry(const WindowRecord& r) {
    placing_ = true;
    window_->position(r.x, r.y);
    placing_ = false;
    ShowSize(r);
}

void TopLevelView::ShowSize(const WindowRecord& r) {
    int width = std::max(1, r.width);
    int height = std::max(1, r.height + clientTop_);
    placing_ = true;
    if (window_->w() != width || window_->h() != height) window_->size(width, height);
    placing_ = false;
    canvas_->resize(0, clientTop_, r.width, r.height);
    if (bar_) bar_->resize(0, 0, width, clientTop_);
    ShowSizeRange();
}

void TopLevelView::ShowSizeRange() {
    if (!sizable_) return;
    const Point minimum = GetMinTrackSize(Handle());
    window_->size_range(std::max(1, minimum.x), std::max(1, minimum.y + clientTop_));
}

void TopLevelView::FilesDropped(std::string_view text) {
    std::vector<std::string> paths = DroppedPaths(text);
    if (!paths.empty()) Deliver([&] { InputDropFiles(Handle(), paths); });
}

void TopLevelView::Placed(int x, int y, int width, int height) {
    if (placing_ || !sizable_) return;
    Deliver([&] { InputPlaceWindow(Handle(), x, y, width, height - clientTop_); });
}

void TopLevelView::ShowMenu(const WindowRecord& r) {
    const std::vector<MenuItem>* items = r.menu ? FindMenuItems(r.menu) : nullptr;
    if (!items) {
        if (bar_) {
            bar_->menu(nullptr);
            DisposeWidget(bar_);
            bar_ = nullptr;
            menuItems_ = FltkMenuItems();
            clientTop_ = 0;
        }
    } else {
        if (!bar_) {
            clientTop_ = MenuBarHeight;
            bar_ = new Fl_Menu_Bar(0, 0, window_->w(), MenuBarHeight);
            UseFaceLook(*bar_);
            bar_->box(FL_FLAT_BOX);
            bar_->textsize(ControlTextSize + 1);
            // Every pick reports, the same item twice in a row too.
            bar_->when(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
            bar_->callback(OnMenuCallback, this);
            window_->add(bar_);
        }
        ShowMenuItems(*items);
    }
    ShowSize(r);
}

void TopLevelView::ShowMenuItems(const std::vector<MenuItem>& items) {
    FltkMenuItems next = FltkMenuItems::ForMenuBar(items, checkable_);
    bar_->menu(next.Items());
    menuItems_ = std::move(next);
    bar_->redraw();
}

void TopLevelView::Raise() {
    if (window_->shown()) window_->show();
}

void TopLevelView::Adopt(Fl_Widget& widget) { window_->add(widget); }

void TopLevelView::Damage(int x, int y, int width, int height) {
    if (window_->shown() && width > 0 && height > 0) window_->damage(FL_DAMAGE_ALL, x, y, width, height);
}

bool TopLevelView::AcceptsInput() const {
    const WindowRecord* r = FindWindowRecord(Handle());
    return r && r->enabled;
}

void TopLevelView::KeyPressed() {
    int key = Fl::event_key();
    int state = Fl::event_state();
    int virtualKey = VirtualKeyFor(key, state);
    int character = TypedCharacter({Fl::event_text(), static_cast<std::size_t>(Fl::event_length())});
    Deliver([&] {
        // A modifier pressed while a widget had the focus was not heard; the
        // model learns of it before the key it modifies.
        TellModifier(VK_CONTROL, virtualKey != VK_CONTROL ? (state & FL_CTRL) != 0 : true, controlDown_);
        TellModifier(VK_SHIFT, virtualKey != VK_SHIFT ? (state & FL_SHIFT) != 0 : true, shiftDown_);
        if (virtualKey && virtualKey != VK_CONTROL && virtualKey != VK_SHIFT) InputKey(Handle(), virtualKey, true);
        if (character) InputChar(Handle(), character);
    });
}

void TopLevelView::KeyReleased() {
    int virtualKey = VirtualKeyFor(Fl::event_key(), Fl::event_state());
    if (!virtualKey) return;
    Deliver([&] {
        if (virtualKey == VK_CONTROL) TellModifier(VK_CONTROL, false, controlDown_);
        else if (virtualKey == VK_SHIFT) TellModifier(VK_SHIFT, false, shiftDown_);
        else InputKey(Handle(), virtualKey, false);
    });
}

void TopLevelView::TellModifier(int virtualKey, bool down, bool& told) {
    if (told == down) return;
    told = down;
    InputKey(Handle(), virtualKey, down);
}

void TopLevelView::CloseAsked() {
    Deliver([&] { InputClose(Handle()); });
}

void TopLevelView::MenuPicked() {
    const Fl_Menu_Item* item = bar_ ? bar_->mvalue() : nullptr;
    if (!item || item->submenu()) return;
    int id = MenuItemCommand(*item);
    if (id) Deliver([&] { InputMenuCommand(Handle(), id); });
}

}  // namespace kq
