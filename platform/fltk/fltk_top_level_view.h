#pragma once
// A top-level window or dialog: an FLTK double-buffered window holding the
// canvas, beneath everything, the menu bar, at the top when the window has a
// menu, and the widgets of all the window's children, in client coordinates
// shifted down by the menu bar.
#include <set>

#include "platform/fltk/fltk_menu_items.h"
#include "platform/fltk/fltk_view.h"

class Fl_Menu_Bar;

namespace kq {

class TopWindow;

inline constexpr int MenuBarHeight = 24;

class TopLevelView final : public FltkView {
public:
    TopLevelView(ViewHost& host, const WindowRecord& record);
    // The window goes, and every widget inside it.
    ~TopLevelView() override;

    Fl_Widget* Widget() const override;
    Fl_Widget* CanvasWidget() const { return canvas_; }
    Fl_Widget* MenuBarWidget() const;

    void ShowText(const WindowRecord& record) override;
    void ShowState(const WindowRecord& record) override;
    // The window manager's icon for the window, from the icon resource.
    void ShowIcon(const WindowRecord& record);
    // The model moved or sized the window. (A dialog centred by its style
    // stays where it was put until the model moves it.)
    void ShowGeometry(const WindowRecord& record);
    // The menu bar appears, changes or goes; client coordinates move with it.
    void ShowMenu(const WindowRecord& record);

    // Brings the window to the front when it is on the screen.
    void Raise();
    // Where the client area starts in the window: below the menu bar.
    int ClientTop() const { return clientTop_; }
    // A child's widget goes into the window, above what is there.
    void Adopt(Fl_Widget& widget);
    // Draws an area of the window again, every layer of it (window coordinates).
    void Damage(int x, int y, int width, int height);

    // For the window's own events.
    bool AcceptsInput() const;
    void KeyPressed();
    void KeyReleased();
    void CloseAsked();
    void MenuPicked();
    // Text dropped on the window: one file a line, as paths or file:// URIs.
    void FilesDropped(std::string_view text);
    // FLTK placed the window (the user or the window manager moved or sized it).
    void Placed(int x, int y, int width, int height);

private:
    void ShowMenuItems(const std::vector<MenuItem>& items);
    void ShowSize(const WindowRecord& record);
    // A window with a sizing border may be made larger, never below the
    // model's minimum track size.
    void ShowSizeRange();
    // Tells the model of a modifier key unless it was told already.
    void TellModifier(int virtualKey, bool down, bool& told);

    TopWindow* window_;
    Fl_Widget* canvas_;
    Fl_Menu_Bar* bar_ = nullptr;
    FltkMenuItems menuItems_;
    std::set<int> checkable_;  // commands checked at least once: shown as toggles
    int clientTop_ = 0;
    int shownIcon_ = 0;
    bool sizable_ = false;
    bool placing_ = false;  // the model is moving the window
    bool controlDown_ = false;  // as the model was told
    bool shiftDown_ = false;
};

}  // namespace kq
