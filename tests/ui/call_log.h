/*
 * Turns calls into the window framework into lines of text, so that a test can compare the order
 * and arguments of a whole sequence at once. The window and dialog classes override the
 * framework's virtual methods and append to a log of their own, while the paint observer writes to
 * a log the test supplies. That shared log lets paint notices be interleaved with a window's own
 * entries. Most overrides replace the base behaviour rather than add to it.
 */
#pragma once
// Window and dialog classes for the framework tests that write down which
// of their operations were called, with the arguments that matter.
#include <string>
#include <vector>

#include "platform/window_manager.h"
#include "ui/dialog_control.h"
#include "ui/dialog_window.h"
#include "ui/paint_hooks.h"
#include "ui/window.h"

namespace kq::test {

using CallLog = std::vector<std::string>;

// Order is left, top, right, bottom: a 640 by 480 area at the origin gives "0,0,640,480".
inline std::string RectText(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Records the application's two paint notices into a log for its lifetime.
class LoggingPaintObserver final : public PaintObserver {
public:
    explicit LoggingPaintObserver(CallLog& log) : log_(log) { SetPaintObserver(this); }
    // Clears the observer instead of restoring an earlier one, so two of these should not overlap.
    ~LoggingPaintObserver() { SetPaintObserver(nullptr); }
    void BeforePaint(const Rect& update) override { log_.push_back("BeforePaint " + RectText(update)); }
    void AfterPaint(const Rect& update) override { log_.push_back("AfterPaint " + RectText(update)); }

private:
    // Held by reference: the log must outlive the observer.
    CallLog& log_;
};

// A window whose overrides only log, apart from OnCreate, which also runs the base version.
class LoggingWindow : public Window {
public:
    LoggingWindow(Window* parent, const char* title, bool selfDeleting) : Window(parent, title, selfDeleting) {}

    CallLog log;

    // Records whether hwnd was already set when the framework made this call.
    void OnCreated() override { log.push_back(hwnd ? "OnCreated with handle" : "OnCreated without handle"); }
    void OnCreate() override {
        // The base runs first, so whatever it causes to be logged comes before "OnCreate".
        Window::OnCreate();
        log.push_back("OnCreate");
    }
    void OnDestroy() override { log.push_back("OnDestroy"); }
    void OnClose() override { log.push_back("OnClose"); }
    void Paint(DeviceContext&, bool, const Rect& area) override { log.push_back("Paint " + RectText(area)); }
    void PaintOver(DeviceContext&, bool, const Rect& area) override { log.push_back("PaintOver " + RectText(area)); }
    void OnTimer(WParam id) override { log.push_back("OnTimer " + std::to_string(id)); }
    void OnSize(unsigned type, Size size) override {
        log.push_back("OnSize " + std::to_string(type) + " " + std::to_string(size.width) + "x" +
                      std::to_string(size.height));
    }
    // Splits wParam into its low word (the control or menu id) and high word (the notification
    // code): 0x00020007 with lParam 0 logs "OnCommand 7 2 0".
    LResult OnCommand(WParam wParam, LParam lParam) override {
        log.push_back("OnCommand " + std::to_string(LoWord(wParam)) + " " + std::to_string(HiWord(wParam)) + " " +
                      std::to_string(lParam));
        return 0;
    }
    void OnKeyDown(int key, unsigned repeat, unsigned flags) override {
        log.push_back("OnKeyDown " + std::to_string(key) + " " + std::to_string(repeat) + " " + std::to_string(flags));
    }
    void OnChar(int character, unsigned repeat, unsigned flags) override {
        log.push_back("OnChar " + std::to_string(character) + " " + std::to_string(repeat) + " " +
                      std::to_string(flags));
    }
    void OnSetFocus(Hwnd other) override { log.push_back("OnSetFocus " + std::to_string(other)); }
    void OnKillFocus(Hwnd other) override { log.push_back("OnKillFocus " + std::to_string(other)); }
    void OnLButtonDown(WParam keys, Point p) override { Mouse("OnLButtonDown", keys, p); }
    void OnLButtonUp(WParam keys, Point p) override { Mouse("OnLButtonUp", keys, p); }
    void OnRButtonDown(WParam keys, Point p) override { Mouse("OnRButtonDown", keys, p); }
    void OnRButtonUp(WParam keys, Point p) override { Mouse("OnRButtonUp", keys, p); }
    void OnMouseMove(WParam keys, Point p) override { Mouse("OnMouseMove", keys, p); }
    void OnHScroll(unsigned code, int position, Hwnd bar) override { Scroll("OnHScroll", code, position, bar); }
    void OnVScroll(unsigned code, int position, Hwnd bar) override { Scroll("OnVScroll", code, position, bar); }

private:
    // Common format of the mouse entries: name, key state, then the position, as in "OnMouseMove 1
    // 10,20".
    void Mouse(const char* name, WParam keys, Point p) {
        log.push_back(std::string(name) + " " + std::to_string(keys) + " " + std::to_string(p.x) + "," +
                      std::to_string(p.y));
    }
    // Common format of the scroll entries: name, scroll code, position and the handle of the bar.
    void Scroll(const char* name, unsigned code, int position, Hwnd bar) {
        log.push_back(std::string(name) + " " + std::to_string(code) + " " + std::to_string(position) + " " +
                      std::to_string(bar));
    }
};

// A dialog that, as the program's own dialogs do, passes commands to
// OnCommand and list-view notifications to the wrapper of the control
// before the framework's dispatcher.
class LoggingDialog : public DialogWindow {
public:
    LoggingDialog(Window* parent, int templateId, const char* title) : DialogWindow(parent, templateId, title) {}

    CallLog log;

    void OnInitDialog() override { log.push_back("OnInitDialog"); }
    // OnOK and OnCancel only log; the base versions are not called, so a test sees the request
    // without their effects.
    void OnOK() override { log.push_back("OnOK"); }
    void OnCancel() override { log.push_back("OnCancel"); }
    void TransferData(int direction) override { log.push_back("TransferData " + std::to_string(direction)); }
    void OnDestroy() override { log.push_back("OnDestroy"); }
    void Paint(DeviceContext&, bool, const Rect& area) override { log.push_back("Paint " + RectText(area)); }
    void PaintOver(DeviceContext&, bool, const Rect& area) override { log.push_back("PaintOver " + RectText(area)); }
    LResult OnCommand(WParam wParam, LParam lParam) override {
        log.push_back("OnCommand " + std::to_string(LoWord(wParam)) + " " + std::to_string(HiWord(wParam)) + " " +
                      std::to_string(lParam));
        return 0;
    }
    // Commands and notifications are handled here first and then still go to the base dispatcher
    // with all other messages. The base's result is what the caller gets; those of OnCommand and
    // OnNotify are dropped.
    LResult DialogProc(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message == WM_COMMAND) OnCommand(wParam, lParam);
        if (message == WM_NOTIFY) {
            // For WM_NOTIFY, lParam carries the address of the header, which has to stay valid for
            // the duration of the call.
            const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
            // Controls without a wrapper are skipped, so a notification may arrive before a test
            // has made one or after it is gone.
            if (DialogControl* wrapper = WrapperOf(header->hwndFrom)) wrapper->OnNotify(*header);
        }
        return DialogWindow::DialogProc(message, wParam, lParam);
    }
};

}  // namespace kq::test
