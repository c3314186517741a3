#pragma once
// The state behind the window manager calls, shared by the files that
// implement them. Nothing outside those files includes this.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_backend.h"
#include "platform/window_manager.h"

namespace kq {

struct WindowEntry {
    WindowRecord record;
    WindowProc proc = nullptr;      // the class procedure
    DialogProc dialogProc = nullptr;  // dialogs only
    ColorRef background = 0x00C0C0C0;
    bool hasBackground = true;
    int templateId = 0;
    bool modal = false;
    bool dialogEnded = false;
    bool destroying = false;
    LResult endCode = 0;
    std::unique_ptr<DeviceContext> paintContext;
    std::unique_ptr<DeviceContext> windowContext;
    struct Sink final : TextSink {
        std::vector<DrawnText>* texts = nullptr;
        void OnTextDrawn(const DrawnText& text) override { texts->push_back(text); }
    } sink;
};

struct Timer {
    Hwnd hwnd;
    WParam id;
    int elapse;
    std::int64_t due;
    std::uint64_t order;
};

struct MenuEntry {
    std::vector<MenuItem> items;
};

class WindowManager {
public:
    explicit WindowManager(WindowBackend& backend) : backend_(backend) {}
    ~WindowManager();

    WindowBackend& Backend() { return backend_; }

    WindowEntry* Find(Hwnd hwnd);
    WindowEntry* FindControl(Hwnd hwnd);  // a control window only
    Hwnd NewHandle() { return nextHandle_++; }
    WindowEntry& Add(std::unique_ptr<WindowEntry> entry);
    void Remove(Hwnd hwnd);
    void Notify(Hwnd hwnd, WindowChange change) { backend_.WindowChanged(hwnd, change); }
    // The top-level window a window lives in.
    Hwnd TopLevelOf(Hwnd hwnd);
    // Enabled and visible up through its parents and not inside a disabled top level.
    bool AcceptsInput(Hwnd hwnd);

    std::map<std::string, WindowClass, std::less<>> classes;
    int registrations = 0;
    std::vector<Hwnd> order;  // creation order of live windows
    std::deque<Msg> queue;
    std::vector<Timer> timers;
    std::uint64_t timerOrder = 0;
    std::map<MenuHandle, MenuEntry> menus;
    MenuHandle nextMenu = 1;
    std::map<AcceleratorHandle, std::vector<Accelerator>> accelerators;
    AcceleratorHandle nextAccelerators = 1;
    Hwnd focus = 0;
    Hwnd capture = 0;
    bool keysDown[256] = {};
    bool quitPosted = false;
    int quitCode = 0;
    std::map<int, Hwnd> dialogsByTemplate;

private:
    WindowBackend& backend_;
    std::map<Hwnd, std::unique_ptr<WindowEntry>> windows_;
    Hwnd nextHandle_ = 0x10;
};

// Posts WM_COMMAND (id, code) from a control to its parent.
void PostControlCommand(WindowManager& wm, const WindowEntry& control, unsigned code);
// Sets an edit's or combo box's text and sends its change notification.
void SetControlText(WindowManager& wm, WindowEntry& control, std::string_view text, bool byUser);
// The kind a class name and style make.
ControlKind KindOf(std::string_view className, std::uint32_t style);
// The default processing of control messages (WM_SETTEXT and the like).
LResult ControlProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);

}  // namespace kq
