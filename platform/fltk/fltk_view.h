#pragma once
// The widgets that show one window of the model. A view is made for a record,
// mirrors the record into its widgets when asked, and hands what the user does
// with them to the model's Input* calls. Internal to the desktop backend; no
// toolkit header is needed to use it.
#include <memory>

#include "platform/window_manager.h"

class Fl_Widget;

namespace kq {

// Pixel size of the dialog font in widgets.
inline constexpr int ControlTextSize = 11;
// Height of the edit line of a combo box; the rest of a drop-down combo box's
// height is its list, which only shows while it is open.
inline constexpr int ComboEditHeight = 20;

// What a view needs from the backend that holds it.
class ViewHost {
public:
    // True while the backend writes the model into widgets: widget callbacks
    // then stay quiet, so mirroring never turns into input.
    virtual bool Mirroring() const = 0;
    // User input has reached the model. The widgets show the model again:
    // a widget that changed itself (a toggled box, a picked entry) follows
    // the model, which may have refused the input.
    virtual void InputDelivered(Hwnd hwnd) = 0;

protected:
    ~ViewHost() = default;
};

class FltkView {
public:
    FltkView(ViewHost& host, Hwnd hwnd) : host_(host), hwnd_(hwnd) {}
    virtual ~FltkView() = default;
    FltkView(const FltkView&) = delete;
    FltkView& operator=(const FltkView&) = delete;

    Hwnd Handle() const { return hwnd_; }
    // The outermost widget: the one that is placed, shown, hidden, enabled.
    virtual Fl_Widget* Widget() const = 0;

    virtual void ShowText(const WindowRecord&) {}
    virtual void ShowState(const WindowRecord&) {}
    virtual void ShowItems(const WindowRecord&) {}
    // Moves and sizes the view in its top-level window's coordinates.
    virtual void Place(int x, int y, int width, int height);
    // The rectangle the view covers, as placed.
    virtual void Bounds(int& x, int& y, int& width, int& height) const;
    // A view that leaves its inside undrawn needs what is beneath drawn
    // again whenever it changes.
    virtual bool Transparent() const { return false; }
    // The model gave the control the keyboard focus.
    virtual void TakeFocus();

protected:
    // Runs `input` (a call of the model's Input* family) for a user action,
    // unless the change came from the backend itself. Some input reaches a
    // window procedure at once, which may destroy this view: nothing of the
    // view is used after the call.
    template <class Input>
    void Deliver(Input&& input) {
        if (host_.Mirroring()) return;
        ViewHost& host = host_;
        Hwnd hwnd = hwnd_;
        input();
        host.InputDelivered(hwnd);
    }

private:
    ViewHost& host_;
    Hwnd hwnd_;
};

// A control's view, by the record's kind; null for kinds that are not controls.
std::unique_ptr<FltkView> MakeControlView(ViewHost& host, const WindowRecord& record);

// One per control family, each in its own file.
std::unique_ptr<FltkView> MakeStaticView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeFrameView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeGroupBoxView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeButtonView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeEditView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeComboBoxView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeListBoxView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeListViewView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeUpDownView(ViewHost& host, const WindowRecord& record);
std::unique_ptr<FltkView> MakeProgressView(ViewHost& host, const WindowRecord& record);
// A child window that is not a control: its canvas at its place.
std::unique_ptr<FltkView> MakeChildCanvasView(ViewHost& host, const WindowRecord& record);

}  // namespace kq
