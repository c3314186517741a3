#pragma once
// The desktop backend: shows the window manager model in FLTK 1.3 windows and
// hands what the user does to the model's Input* calls.
//
// Every top-level window or dialog is an FLTK window; its canvas lies beneath
// all widgets, the menu bar (when it has a menu) above the client area. Every
// child window, control or not, is a widget directly in its top-level window,
// placed in client coordinates. Model changes are mirrored at once, except the
// entries of lists, which are rebuilt once before the next wait: lists are
// filled entry by entry.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/fltk/fltk_view.h"
#include "platform/window_backend.h"

class Fl_Widget;

namespace kq {

class TopLevelView;

class FltkBackend final : public WindowBackend, private ViewHost {
public:
    FltkBackend();
    ~FltkBackend() override;
    FltkBackend(const FltkBackend&) = delete;
    FltkBackend& operator=(const FltkBackend&) = delete;

    void WindowChanged(Hwnd hwnd, WindowChange change) override;
    void CanvasChanged(Hwnd hwnd, const Rect& area) override;
    // The owner is disabled in the model meanwhile, and its window swallows
    // input while disabled; the dialog comes to the front.
    void ModalStateChanged(Hwnd dialog, bool running) override;
    std::int64_t NowMs() override;
    void Wait(std::int64_t timeoutMs) override;
    void Sleep(std::int64_t ms) override;
    Rect ScreenArea() override;
    Rect WorkArea() override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
    std::optional<ColorRef> PickColor(Hwnd owner, ColorRef initial) override;
    int PopupMenu(const std::vector<MenuItem>& items, Point screen) override;

    // For inspection: the widget that shows a window (a top-level window's
    // FLTK window), with list entries brought up to date; null when none.
    const Fl_Widget* WidgetFor(Hwnd hwnd);
    // A top-level window's menu bar and canvas widget; null when none.
    const Fl_Widget* MenuBarFor(Hwnd hwnd) const;
    const Fl_Widget* CanvasFor(Hwnd hwnd) const;

private:
    struct Child {
        std::unique_ptr<FltkView> view;
        Hwnd parent;
        Hwnd top;
    };

    bool Mirroring() const override { return mirroring_ > 0; }
    void InputDelivered(Hwnd hwnd) override;
    ViewHost& Host() { return *this; }

    void Create(const WindowRecord& record);
    void CreateChild(const WindowRecord& record);
    void Destroy(Hwnd hwnd);
    void ShowState(const WindowRecord& record);
    void ShowGeometry(const WindowRecord& record);
    void ShowMenu(const WindowRecord& record);
    void ShowItemsNow(Hwnd hwnd);
    void ShowPendingItems();

    // Places a child's widget (and those of its own children) in its top-level window.
    void PlaceTree(Hwnd hwnd);
    // Visible when it and every window between it and its top-level window are.
    void ShowPresenceTree(Hwnd hwnd);
    void DamageChild(const Child& child);

    TopLevelView* FindTop(Hwnd hwnd) const;
    Child* FindChild(Hwnd hwnd);
    FltkView* FindView(Hwnd hwnd);

    std::map<Hwnd, std::unique_ptr<TopLevelView>> tops_;
    std::map<Hwnd, Child> children_;
    std::set<Hwnd> staleItems_;  // lists whose entries changed since last shown
    int mirroring_ = 0;
};

}  // namespace kq
