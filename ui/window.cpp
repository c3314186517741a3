/*
 * Ties window objects to window-manager windows and turns messages into virtual calls. Create
 * leaves the object in WindowBeingCreated, Router attaches it on the first message and later finds
 * it through the window's user-data slot, and WindowProc calls the matching operation and then
 * DefaultProc. HandleDestroy breaks the link and, for a self-deleting heap object, posts the
 * request that has the message loop delete it. PaintSequence wraps the two paint passes in calls
 * to the paint observer.
 */
#include "ui/window.h"

#include <algorithm>

#include "ui/paint_hooks.h"
#include "ui/window_allocation.h"

namespace kq {

namespace {

// The object whose window is being created: the router attaches it to the
// first message that reaches a window without an object.
Window* WindowBeingCreated = nullptr;

Size SizeFromLParam(LParam l) {
    const auto bits = static_cast<std::uintptr_t>(l);
    // Low word width, high word height: 0x00C80140 is 320 by 200.
    return {LoWord(bits), HiWord(bits)};
}

}  // namespace

Window::Window(Window* parent_, const char* title_, bool selfDeleting_)
    : heapAllocated(TakeWindowObjectMark()), selfDeleting(selfDeleting_), parent(parent_) {
    if (parent) {
        style = ChildWindowStyle;
        parentHandle = parent->hwnd;
    }
    if (title_) title = CopyText(title_);
}

Window::~Window() {
    if (WindowBeingCreated == this) WindowBeingCreated = nullptr;
    if (hwnd) {
        // The owner is deleting the object now; its WM_DESTROY must not ask
        // the loop to delete it a second time.
        selfDeleting = false;
        // Derived parts are gone by now, so the WM_DESTROY sent here reaches Window's own
        // OnDestroy and not an override.
        DestroyWindow(hwnd);
    }
}

const char* Window::GetClassName() { return "VWindow"; }

void Window::FillWindowClass(WindowClass& windowClass) {
    windowClass.name = GetClassName();
    windowClass.proc = &Window::Router;
    windowClass.style = 0;
    windowClass.hasBackground = true;
    windowClass.background = 0x00C0C0C0;  // the light-grey stock brush
}

void Window::Attach(Hwnd handle) {
    hwnd = handle;
    SetWindowUserData(handle, reinterpret_cast<LParam>(this));
}

Hwnd Window::Create() {
    const char* className = GetClassName();
    // The first object of a class name decides its settings; later ones reuse the registered class
    // without calling FillWindowClass.
    if (!ClassExists(className)) {
        WindowClass windowClass;
        FillWindowClass(windowClass);
        RegisterClass(windowClass);  // a failure shows when creation fails
    }
    WindowBeingCreated = this;
    if (parent && !parentHandle) parentHandle = parent->hwnd;
    const Hwnd handle = CreateWindowEx(exStyle, className, title.get(), style, x, y, width, height, parentHandle, menu);
    // Valid only until the first message; a failed creation must not leave
    // the object waiting for the next window's messages.
    if (WindowBeingCreated == this) WindowBeingCreated = nullptr;
    if (!handle) return 0;
    hwnd = handle;
    // Runs before the window is shown, so children made here are there for the first paint, which
    // UpdateWindow brings on without waiting for the loop.
    OnCreated();
    ShowWindow(handle, SW_SHOWNORMAL);
    UpdateWindow(handle);
    return handle;
}

void Window::InvalidateArea(const Rect& area, bool erase) { InvalidateRect(hwnd, &area, erase); }

void Window::Invalidate(bool erase) { InvalidateRect(hwnd, nullptr, erase); }

void Window::OnCreate() { created = true; }

// Only the pointer is kept, so the font must live as long as the window uses it.
void Window::OnSetFont(const Font* newFont, bool) { font = newFont; }

LResult Window::DefaultProc(std::uint32_t message, WParam wParam, LParam lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void Window::ScrollArea(int, int, const Rect* scroll, const Rect* clip) {
    // The model keeps no pixels to move between paints: what moves is painted
    // again, which gives the same picture.
    Rect area = scroll ? *scroll : GetClientRect(hwnd);
    if (clip) {
        area.left = std::max(area.left, clip->left);
        area.top = std::max(area.top, clip->top);
        area.right = std::min(area.right, clip->right);
        area.bottom = std::min(area.bottom, clip->bottom);
    }
    // Rectangles that do not meet leave left past right or top past bottom: rows 0 to 10 clipped
    // to 20 to 30 give top 20 and bottom 10, and nothing is repainted.
    if (area.left <= area.right && area.top <= area.bottom) InvalidateRect(hwnd, &area, false);
}

LResult Window::Router(Hwnd handle, std::uint32_t message, WParam wParam, LParam lParam) {
    auto* window = reinterpret_cast<Window*>(GetWindowUserData(handle));
    if (!window) {
        window = WindowBeingCreated;
        if (!window) return DefWindowProc(handle, message, wParam, lParam);
        // Emptied before dispatching, so a child created while this message is handled can
        // register itself and is not tied to this object.
        WindowBeingCreated = nullptr;
        window->Attach(handle);
    }
    return window->WindowProc(message, wParam, lParam);
}

LResult Window::WindowProc(std::uint32_t message, WParam wParam, LParam lParam) {
    const auto bits = static_cast<std::uintptr_t>(lParam);
    switch (message) {
        case WM_CREATE: OnCreate(); break;
        // Returns at once, because HandleDestroy runs the default processing itself while hwnd is
        // still valid.
        case WM_DESTROY: return HandleDestroy(wParam, lParam);
        case WM_SIZE: OnSize(static_cast<unsigned>(wParam), SizeFromLParam(lParam)); break;
        case WM_SETFOCUS: OnSetFocus(static_cast<Hwnd>(wParam)); break;
        case WM_KILLFOCUS: OnKillFocus(static_cast<Hwnd>(wParam)); break;
        case WM_PAINT: PaintSequence(); break;
        // The default processing follows whatever OnClose does, so a window that should stay open
        // has to override WindowProc or DefaultProc.
        case WM_CLOSE: OnClose(); break;
        case WM_SETFONT: OnSetFont(reinterpret_cast<const Font*>(wParam), LoWord(bits) != 0); break;
        case WM_KEYDOWN: OnKeyDown(static_cast<int>(wParam), LoWord(bits), HiWord(bits)); break;
        case WM_CHAR: OnChar(static_cast<int>(wParam), LoWord(bits), HiWord(bits)); break;
        case WM_COMMAND: OnCommand(wParam, lParam); break;
        case WM_TIMER: OnTimer(wParam); break;
        case WM_HSCROLL:
            // The position is read as signed: a high word of 0xFFFF is -1, not 65535.
            OnHScroll(LoWord(wParam), static_cast<std::int16_t>(HiWord(wParam)), static_cast<Hwnd>(lParam));
            break;
        case WM_VSCROLL:
            OnVScroll(LoWord(wParam), static_cast<std::int16_t>(HiWord(wParam)), static_cast<Hwnd>(lParam));
            break;
        default: DispatchMouse(message, wParam, lParam); break;
    }
    return DefaultProc(message, wParam, lParam);
}

bool Window::DispatchMouse(std::uint32_t message, WParam wParam, LParam lParam) {
    const Point point = PointFromLParam(lParam);
    switch (message) {
        case WM_MOUSEMOVE: OnMouseMove(wParam, point); return true;
        case WM_LBUTTONDOWN: OnLButtonDown(wParam, point); return true;
        case WM_LBUTTONUP: OnLButtonUp(wParam, point); return true;
        case WM_RBUTTONDOWN: OnRButtonDown(wParam, point); return true;
        case WM_RBUTTONUP: OnRButtonUp(wParam, point); return true;
        default: return false;
    }
}

LResult Window::HandleDestroy(WParam wParam, LParam lParam) {
    OnDestroy();
    SetWindowUserData(hwnd, 0);
    const LResult result = DefaultProc(WM_DESTROY, wParam, lParam);
    if (selfDeleting && heapAllocated) {
        destroyed = true;
        // Posted, not deleted here, since Router and WindowProc are still running on this object.
        // Without heapAllocated the object is left to its owner.
        PostThreadMessage(DestroyObjectMessage, 0, reinterpret_cast<LParam>(this));
    }
    hwnd = 0;
    return result;
}

void Window::PaintSequence() {
    Rect update{0, 0, -1, -1};
    // Asked before BeginPaint, which clears the update region; with nothing to paint the observer
    // is not told either.
    if (!GetUpdateRect(hwnd, &update)) return;
    if (PaintObserver* observer = CurrentPaintObserver()) observer->BeforePaint(update);
    PaintStruct paint;
    if (DeviceContext* dc = BeginPaint(hwnd, paint)) {
        Paint(*dc, paint.erase, paint.paint);
        PaintOver(*dc, paint.erase, paint.paint);
    }
    EndPaint(hwnd, paint);
    // Looked up again, since painting may have changed the registered observer.
    if (PaintObserver* observer = CurrentPaintObserver()) observer->AfterPaint(update);
}

}  // namespace kq
