#include "platform/fltk/fltk_backend.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/fltk/fltk_common_dialogs.h"
#include "platform/fltk/fltk_menu_items.h"
#include "platform/fltk/fltk_top_level_view.h"
#include "platform/fltk/fltk_widget_disposal.h"
#include "platform/font.h"

#include <fontconfig/fontconfig.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#ifdef None
#undef None
#endif

namespace kq {

namespace {

// Marks the backend as writing into widgets for the scope's lifetime.
class MirrorScope {
public:
    explicit MirrorScope(int& depth) : depth_(depth) { ++depth_; }
    ~MirrorScope() { --depth_; }
    MirrorScope(const MirrorScope&) = delete;
    MirrorScope& operator=(const MirrorScope&) = delete;

private:
    int& depth_;
};

Hwnd TopLevelOf(const WindowRecord& record) {
    const WindowRecord* r = &record;
    while (r && r->parent) r = FindWindowRecord(r->parent);
    return r ? r->hwnd : 0;
}

bool HasItems(ControlKind kind) {
    return kind == ControlKind::ListBox || kind == ControlKind::ComboBox || kind == ControlKind::ListView;
}

}  // namespace

FltkBackend::FltkBackend() {
    // The controls' text in the face the dialog templates were laid out
    // for: Wine's Tahoma, made known to fontconfig when it does not list it
    // (FLTK finds its fonts through fontconfig).
    if (const auto tahoma = WineFontFile("tahoma.ttf"); tahoma && FcInit()) {
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(tahoma->c_str()));
        if (const auto bold = WineFontFile("tahomabd.ttf"))
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(bold->c_str()));
        Fl::set_font(FL_HELVETICA, " Tahoma");
        Fl::set_font(FL_HELVETICA_BOLD, "BTahoma");
    }
}

FltkBackend::~FltkBackend() {
    children_.clear();
    tops_.clear();
    Fl::do_widget_deletion();
}

// --- mirroring the model -----------------------------------------------------

void FltkBackend::WindowChanged(Hwnd hwnd, WindowChange change) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    if (!r) return;
    MirrorScope mirroring(mirroring_);
    switch (change) {
    case WindowChange::Created: Create(*r); break;
    case WindowChange::Destroyed: Destroy(hwnd); break;
    case WindowChange::Text:
        if (FltkView* view = FindView(hwnd)) view->ShowText(*r);
        if (Child* child = FindChild(hwnd); child && child->view->Transparent()) DamageChild(*child);
        break;
    case WindowChange::State: ShowState(*r); break;
    case WindowChange::Items:
        if (FindChild(hwnd)) staleItems_.insert(hwnd);
        break;
    case WindowChange::Geometry: ShowGeometry(*r); break;
    case WindowChange::Menu: ShowMenu(*r); break;
    case WindowChange::Focus:
        if (Child* child = FindChild(hwnd)) child->view->TakeFocus();
        break;
    case WindowChange::Icon:
        if (TopLevelView* top = FindTop(hwnd)) top->ShowIcon(*r);
        break;
    }
}

void FltkBackend::CanvasChanged(Hwnd hwnd, const Rect& area) {
    int width = RectWidth(area), height = RectHeight(area);
    if (width <= 0 || height <= 0) return;
    if (TopLevelView* top = FindTop(hwnd)) {
        top->Damage(area.left, area.top + top->ClientTop(), width, height);
        return;
    }
    Child* child = FindChild(hwnd);
    TopLevelView* top = child ? FindTop(child->top) : nullptr;
    if (!top) return;
    int x, y, w, h;
    child->view->Bounds(x, y, w, h);
    int left = std::max(area.left, 0), topEdge = std::max(area.top, 0);
    int right = std::min(area.right + 1, w), bottom = std::min(area.bottom + 1, h);
    top->Damage(x + left, y + topEdge, right - left, bottom - topEdge);
}

void FltkBackend::ModalStateChanged(Hwnd dialog, bool running) {
    TopLevelView* top = FindTop(dialog);
    if (running && top) top->Raise();
}

void FltkBackend::Create(const WindowRecord& r) {
    // Widgets made from here on must not land in a group left open.
    Fl_Group::current(nullptr);
    if (r.parent) {
        CreateChild(r);
        return;
    }
    auto top = std::make_unique<TopLevelView>(Host(), r);
    TopLevelView& view = *top;
    tops_[r.hwnd] = std::move(top);
    // A dialog the model leaves at the origin opens over its owner, not in
    // the screen's corner.
    if (r.owner && !(r.style & DS_CENTER) && r.x == 0 && r.y == 0) {
        if (TopLevelView* owner = FindTop(r.owner)) {
            const Fl_Widget& below = *owner->Widget();
            Fl_Widget& window = *view.Widget();
            window.position(below.x() + (below.w() - window.w()) / 2, below.y() + (below.h() - window.h()) / 2);
        }
    }
    view.ShowMenu(r);
    view.ShowText(r);
    view.ShowIcon(r);
    view.ShowState(r);
}

void FltkBackend::CreateChild(const WindowRecord& r) {
    Hwnd topHwnd = TopLevelOf(r);
    TopLevelView* top = FindTop(topHwnd);
    if (!top) return;
    std::unique_ptr<FltkView> view =
        r.kind == ControlKind::None ? MakeChildCanvasView(Host(), r) : MakeControlView(Host(), r);
    Fl_Group::current(nullptr);
    if (!view) return;
    top->Adopt(*view->Widget());
    FltkView& made = *view;
    children_[r.hwnd] = Child{std::move(view), r.parent, topHwnd};
    PlaceTree(r.hwnd);
    made.ShowText(r);
    if (HasItems(r.kind)) made.ShowItems(r);
    made.ShowState(r);
    ShowPresenceTree(r.hwnd);
}

void FltkBackend::Destroy(Hwnd hwnd) {
    staleItems_.erase(hwnd);
    if (tops_.count(hwnd)) {
        // The widgets of children still here go with the window.
        for (auto it = children_.begin(); it != children_.end();)
            it = it->second.top == hwnd ? children_.erase(it) : std::next(it);
        tops_.erase(hwnd);
        return;
    }
    auto it = children_.find(hwnd);
    if (it == children_.end()) return;
    // Windows inside it whose destruction has not been told yet go with it.
    std::vector<Hwnd> gone{hwnd};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [other, child] : children_) {
            bool inside = std::find(gone.begin(), gone.end(), child.parent) != gone.end();
            if (inside && std::find(gone.begin(), gone.end(), other) == gone.end()) {
                gone.push_back(other);
                grew = true;
            }
        }
    }
    for (Hwnd each : gone) {
        auto found = children_.find(each);
        DamageChild(found->second);
        DisposeWidget(found->second.view->Widget());
        staleItems_.erase(each);
        children_.erase(found);
    }
}

void FltkBackend::ShowState(const WindowRecord& r) {
    if (TopLevelView* top = FindTop(r.hwnd)) {
        top->ShowState(r);
        return;
    }
    Child* child = FindChild(r.hwnd);
    if (!child) return;
    if (!staleItems_.count(r.hwnd)) child->view->ShowState(r);
    if (child->view->Transparent()) DamageChild(*child);
    ShowPresenceTree(r.hwnd);
}

void FltkBackend::ShowGeometry(const WindowRecord& r) {
    if (TopLevelView* top = FindTop(r.hwnd)) {
        top->ShowGeometry(r);
        return;
    }
    if (FindChild(r.hwnd)) PlaceTree(r.hwnd);
}

void FltkBackend::ShowMenu(const WindowRecord& r) {
    TopLevelView* top = FindTop(r.hwnd);
    if (!top) return;
    int before = top->ClientTop();
    top->ShowMenu(r);
    if (top->ClientTop() == before) return;
    for (Hwnd child : ChildWindows(r.hwnd)) PlaceTree(child);
}

void FltkBackend::ShowItemsNow(Hwnd hwnd) {
    staleItems_.erase(hwnd);
    Child* child = FindChild(hwnd);
    const WindowRecord* r = FindWindowRecord(hwnd);
    if (!child || !r) return;
    child->view->ShowItems(*r);
    child->view->ShowState(*r);
}

void FltkBackend::ShowPendingItems() {
    MirrorScope mirroring(mirroring_);
    std::set<Hwnd> pending;
    pending.swap(staleItems_);
    for (Hwnd hwnd : pending) ShowItemsNow(hwnd);
}

void FltkBackend::PlaceTree(Hwnd hwnd) {
    Child* child = FindChild(hwnd);
    const WindowRecord* r = FindWindowRecord(hwnd);
    TopLevelView* top = child ? FindTop(child->top) : nullptr;
    if (!child || !r || !top) return;
    // The client origin of the parent, in the top-level window.
    int x = r->x, y = r->y + top->ClientTop();
    for (const WindowRecord* p = FindWindowRecord(r->parent); p && p->parent; p = FindWindowRecord(p->parent)) {
        x += p->x;
        y += p->y;
    }
    DamageChild(*child);
    child->view->Place(x, y, r->width, r->height);
    DamageChild(*child);
    if (r->kind == ControlKind::None)
        for (Hwnd inner : ChildWindows(hwnd)) PlaceTree(inner);
}

void FltkBackend::ShowPresenceTree(Hwnd hwnd) {
    Child* child = FindChild(hwnd);
    const WindowRecord* r = FindWindowRecord(hwnd);
    if (!child || !r) return;
    bool visible = true;
    for (const WindowRecord* w = r; w && w->parent; w = FindWindowRecord(w->parent)) visible = visible && w->visible;
    Fl_Widget& widget = *child->view->Widget();
    bool changed = false;
    if (visible != (widget.visible() != 0)) {
        if (visible) widget.show();
        else widget.hide();
        changed = true;
    }
    if (r->enabled != (widget.active() != 0)) {
        if (r->enabled) widget.activate();
        else widget.deactivate();
        changed = true;
    }
    if (changed) DamageChild(*child);
    if (r->kind == ControlKind::None)
        for (Hwnd inner : ChildWindows(hwnd)) ShowPresenceTree(inner);
}

void FltkBackend::DamageChild(const Child& child) {
    TopLevelView* top = FindTop(child.top);
    if (!top) return;
    int x, y, w, h;
    child.view->Bounds(x, y, w, h);
    top->Damage(x, y, w, h);
}

// --- input ---------------------------------------------------------------------

void FltkBackend::InputDelivered(Hwnd hwnd) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    if (!r) return;
    MirrorScope mirroring(mirroring_);
    if (FindTop(hwnd)) {
        // A picked toggle item flipped its own mark; the model's stands.
        ShowMenu(*r);
        return;
    }
    Child* child = FindChild(hwnd);
    if (!child) return;
    if (staleItems_.count(hwnd)) ShowItemsNow(hwnd);
    child->view->ShowText(*r);
    child->view->ShowState(*r);
}

std::int64_t FltkBackend::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void FltkBackend::Wait(std::int64_t timeoutMs) {
    ShowPendingItems();
    // FLTK returns once it has handled events, so posted input is picked up
    // by the next look at the queue; with nothing to do it sleeps.
    if (timeoutMs < 0) Fl::wait();
    else Fl::wait(static_cast<double>(timeoutMs) / 1000.0);
}

void FltkBackend::Sleep(std::int64_t ms) {
    // What was drawn reaches the screen first; input waits until after.
    ShowPendingItems();
    // A window just shown is drawn only once the server has exposed it.
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        window->wait_for_expose();
    Fl::flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Rect FltkBackend::ScreenArea() {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_xywh(x, y, w, h);
    return {x, y, x + w - 1, y + h - 1};
}

Rect FltkBackend::WorkArea() {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h);
    return {x, y, x + w - 1, y + h - 1};
}

std::optional<std::string> FltkBackend::OpenFileName(const FileDialogRequest& request) {
    return ChooseFileToOpen(request);
}

std::optional<std::string> FltkBackend::SaveFileName(const FileDialogRequest& request) {
    return ChooseFileToSave(request);
}

std::optional<ColorRef> FltkBackend::PickColor(Hwnd, ColorRef initial) { return ChooseColorWithFltk(initial); }

int FltkBackend::PopupMenu(const std::vector<MenuItem>& items, Point screen) {
    ShowPendingItems();
    std::set<int> checkable;
    const FltkMenuItems menu = FltkMenuItems::ForMenuBar(items, checkable);
    // FLTK places a pop-up relative to the window of the last event.
    const int dx = Fl::event_x_root() - Fl::event_x();
    const int dy = Fl::event_y_root() - Fl::event_y();
    const Fl_Menu_Item* picked = menu.Items()->popup(screen.x - dx, screen.y - dy);
    return picked ? MenuItemCommand(*picked) : 0;
}

// --- lookups ---------------------------------------------------------------------

TopLevelView* FltkBackend::FindTop(Hwnd hwnd) const {
    auto it = tops_.find(hwnd);
    return it == tops_.end() ? nullptr : it->second.get();
}

FltkBackend::Child* FltkBackend::FindChild(Hwnd hwnd) {
    auto it = children_.find(hwnd);
    return it == children_.end() ? nullptr : &it->second;
}

FltkView* FltkBackend::FindView(Hwnd hwnd) {
    if (TopLevelView* top = FindTop(hwnd)) return top;
    Child* child = FindChild(hwnd);
    return child ? child->view.get() : nullptr;
}

const Fl_Widget* FltkBackend::WidgetFor(Hwnd hwnd) {
    if (staleItems_.count(hwnd)) {
        MirrorScope mirroring(mirroring_);
        ShowItemsNow(hwnd);
    }
    FltkView* view = FindView(hwnd);
    return view ? view->Widget() : nullptr;
}

const Fl_Widget* FltkBackend::MenuBarFor(Hwnd hwnd) const {
    TopLevelView* top = FindTop(hwnd);
    return top ? top->MenuBarWidget() : nullptr;
}

const Fl_Widget* FltkBackend::CanvasFor(Hwnd hwnd) const {
    TopLevelView* top = FindTop(hwnd);
    return top ? top->CanvasWidget() : nullptr;
}

}  // namespace kq

#if defined(__SANITIZE_ADDRESS__)
// FLTK keeps every font it opens for the whole run, and the font match Xft
// made for it is never given back to fontconfig. That is the toolkit's,
// bounded by the fonts in use; the leak checker lets it be. (Without frame
// pointers in the system libraries, fontconfig's frames are all it sees.)
// The desktop's file chooser (GTK, loaded by FLTK for the save dialog)
// keeps what glib allocated for it in the same way, and SDL's audio the
// system bus library's buffer.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:Fl_Font_Descriptor::Fl_Font_Descriptor\nleak:libfontconfig.so\nleak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n";
}
#endif
