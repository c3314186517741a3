#pragma once
// What the window manager model asks of the backend that shows it: to mirror
// changes of the model, to wait for input, to tell the time, and to run the
// common dialogs. Input comes back through the Input* calls of the model.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/rect.h"
#include "platform/window_manager.h"

namespace kq {

enum class WindowChange {
    Created,
    Destroyed,  // sent before the record goes away
    Text,
    State,      // enabled, visible, check, selection, position, range
    Items,      // list entries, list view items or columns
    Geometry,
    Menu,       // the window's menu bar or an item's state
    Focus,      // the window took the keyboard focus
    Icon,       // a top-level window's icon
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    virtual void WindowChanged(Hwnd hwnd, WindowChange change) = 0;
    // Pixels of the client canvas changed inside the inclusive area.
    virtual void CanvasChanged(Hwnd hwnd, const Rect& area) = 0;
    // A modal loop for the dialog begins or ends (the owner is disabled meanwhile).
    virtual void ModalStateChanged(Hwnd, bool) {}

    // Milliseconds on a monotonic clock.
    virtual std::int64_t NowMs() = 0;
    // Waits until input may have arrived, at most timeoutMs (-1: no limit).
    // Input arriving meanwhile is handed to the model through the Input* calls.
    virtual void Wait(std::int64_t timeoutMs) = 0;
    // Blocks the program for the time without handling input, after showing
    // what has been drawn so far.
    virtual void Sleep(std::int64_t ms) = 0;

    // The screen and the part of it free of panels and docks (inclusive).
    virtual Rect ScreenArea() { return {0, 0, 1279, 1023}; }
    virtual Rect WorkArea() { return ScreenArea(); }

    virtual std::optional<std::string> OpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<ColorRef> PickColor(Hwnd owner, ColorRef initial) = 0;
    // A shortcut menu of the items at a screen point: the chosen item's
    // command id, 0 when the menu was closed without a choice.
    virtual int PopupMenu(const std::vector<MenuItem>&, Point) { return 0; }
};

}  // namespace kq
