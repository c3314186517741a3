#pragma once
// The base of every window object. The router finds the object behind a
// window and hands each message to WindowProc, which turns the messages the
// program's windows rely on into calls of the virtual operations below; a
// window object can delete itself once its window is destroyed. The
// operations keep a fixed order, the order the derived windows rely on.
#include <cstdint>

#include "platform/device_context.h"
#include "platform/memory.h"
#include "platform/rect.h"
#include "platform/window_manager.h"
#include "platform/window_types.h"
#include "ui/owned_text.h"

namespace kq {

class Font;

// A thread message: lParam is a window object for the message loop to
// delete once the message in hand is finished.
inline constexpr std::uint32_t DestroyObjectMessage = 1280;

// Overlapped window with clip-children and clip-siblings; the same as a child.
inline constexpr std::uint32_t TopLevelWindowStyle = 0x06CF0000;
inline constexpr std::uint32_t ChildWindowStyle = 0x46CF0000;

class Window : public Counted {
public:
    // The title is copied. A self-deleting object allocated with
    // NewWindowObject is deleted by the message loop after its window is
    // destroyed.
    Window(Window* parent, const char* title, bool selfDeleting);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // 1. "VWindow".
    virtual const char* GetClassName();
    // 2. The class registered for GetClassName: the router, grey background.
    virtual void FillWindowClass(WindowClass& windowClass);
    // 3. Destroys the window unless it is gone already.
    virtual ~Window();
    // 4. Links the object and the window both ways.
    virtual void Attach(Hwnd handle);
    // 5. Registers the class when needed, creates, shows and paints the
    // window; 0 on failure.
    virtual Hwnd Create();
    // 6.
    virtual void InvalidateArea(const Rect& area, bool erase);
    // 7. The whole client area.
    virtual void Invalidate(bool erase);
    // 8. Right after the window exists.
    virtual void OnCreated() {}
    // 9.
    virtual void Paint(DeviceContext&, bool /*erase*/, const Rect& /*area*/) {}
    // 10. A second pass after Paint, with the same arguments.
    virtual void PaintOver(DeviceContext&, bool /*erase*/, const Rect& /*area*/) {}
    // 11. The message loop offers every message to the main window first;
    // true: consumed.
    virtual bool PreTranslateMessage(const Msg&) { return false; }
    // 12. Nothing calls it.
    virtual void UnusedHook() {}
    // 13. Sets `created`.
    virtual void OnCreate();
    // 14.
    virtual void OnDestroy() {}
    // 15. The default processing that follows destroys the window.
    virtual void OnClose() {}
    // 16.
    virtual LResult OnCommand(WParam, LParam) { return 0; }
    // 17. The dispatcher: the specific operation, then DefaultProc.
    virtual LResult WindowProc(std::uint32_t message, WParam wParam, LParam lParam);
    // 18. The window manager's default processing.
    virtual LResult DefaultProc(std::uint32_t message, WParam wParam, LParam lParam);
    // 19, 20. The window losing or gaining the focus.
    virtual void OnKillFocus(Hwnd /*other*/) {}
    virtual void OnSetFocus(Hwnd /*other*/) {}
    // 21.
    virtual void OnSize(unsigned /*sizeType*/, Size) {}
    // 22.
    virtual void OnTimer(WParam /*timerId*/) {}
    // 23. Keeps the font.
    virtual void OnSetFont(const Font* newFont, bool redraw);
    // 24, 25.
    virtual void OnKeyDown(int /*key*/, unsigned /*repeatCount*/, unsigned /*flags*/) {}
    virtual void OnChar(int /*character*/, unsigned /*repeatCount*/, unsigned /*flags*/) {}
    // 26..30. Points are client coordinates, negative outside while captured.
    virtual void OnLButtonDown(WParam /*keys*/, Point) {}
    virtual void OnLButtonUp(WParam /*keys*/, Point) {}
    virtual void OnRButtonDown(WParam /*keys*/, Point) {}
    virtual void OnRButtonUp(WParam /*keys*/, Point) {}
    virtual void OnMouseMove(WParam /*keys*/, Point) {}
    // 31. Nothing calls it; answers 1.
    virtual int UnusedQuery(LParam) { return 1; }
    // 32, 33.
    virtual void OnHScroll(unsigned /*code*/, int /*position*/, Hwnd /*scrollBar*/) {}
    virtual void OnVScroll(unsigned /*code*/, int /*position*/, Hwnd /*scrollBar*/) {}
    // 34. Moves the client area's pixels; null rectangles: the client area.
    virtual void ScrollArea(int dx, int dy, const Rect* scroll, const Rect* clip);

    // What the window manager calls for windows of our classes.
    static LResult Router(Hwnd handle, std::uint32_t message, WParam wParam, LParam lParam);

    Hwnd hwnd = 0;
    const Font* font = nullptr;  // as the last WM_SETFONT gave it
    bool destroyed = false;      // the loop has been asked to delete the object
    bool heapAllocated = false;  // made by NewWindowObject
    bool selfDeleting = false;
    Window* parent = nullptr;
    std::uint32_t exStyle = WS_EX_CONTROLPARENT;
    std::uint32_t style = TopLevelWindowStyle;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    OwnedText title;  // null: none
    bool created = false;
    MenuHandle menu = 0;
    Hwnd parentHandle = 0;

protected:
    // If the window needs painting: BeforePaint, Paint, PaintOver, AfterPaint.
    void PaintSequence();
    // A mouse message to its On... operation; false for other messages.
    bool DispatchMouse(std::uint32_t message, WParam wParam, LParam lParam);

private:
    LResult HandleDestroy(WParam wParam, LParam lParam);
};

}  // namespace kq
