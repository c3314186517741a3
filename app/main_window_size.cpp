// The main window's size: laid out from the template at every size, never
// smaller than the template, remembered between runs.
#include <algorithm>

#include "app/main_window.h"
#include "app/main_window_layout.h"
#include "platform/user_config.h"
#include "platform/window_manager.h"

namespace kq {

namespace {

// RestoreWindowSize and SaveWindowSize share this name, and the keys in both have to match as
// well.
constexpr std::string_view SizeFile = "window.ini";

}  // namespace

// Has to run while the controls still lie where the template put them. LayOutControls works from
// these rectangles at every size, so rounding does not add up over many resizes and shrinking
// brings each control back exactly.
void MainWindow::RememberTemplateLayout() {
    const Rect client = GetClientRect(hwnd);
    templateSize = {RectWidth(client), RectHeight(client)};
    templateLayout.clear();
    // A child created after this call is not in the list, so LayOutControls leaves it alone.
    for (Hwnd child : ChildWindows(hwnd))
        templateLayout.push_back({child, GetDlgCtrlID(child), GetWindowRect(child)});
}

void MainWindow::LayOutControls(int width, int height) {
    // A client area smaller than the template counts as no extra space, so controls are not
    // squeezed below their template layout.
    const int extraWidth = std::max(0, width - templateSize.x);
    const int extraHeight = std::max(0, height - templateSize.y);
    for (const PlacedControl& control : templateLayout) {
        // The handle was stored earlier, and the control may have been destroyed since.
        if (!IsWindow(control.hwnd)) continue;
        const Rect r = LaidOutControl(control.id, control.placed, extraWidth, extraHeight);
        const Rect now = GetWindowRect(control.hwnd);
        if (r.left == now.left && r.top == now.top && r.right == now.right && r.bottom == now.bottom) continue;
        MoveWindow(control.hwnd, r.left, r.top, RectWidth(r), RectHeight(r), false);
    }
}

void MainWindow::RestoreWindowSize() {
    // A missing setting reads as 0, which the maximum lifts to the template's width.
    const int width = std::max(templateSize.x, ReadUserSetting(SizeFile, "MainWindowWidth").value_or(0));
    const int height = std::max(templateSize.y, ReadUserSetting(SizeFile, "MainWindowHeight").value_or(0));
    if (width == templateSize.x && height == templateSize.y) return;
    // Centred on the work area, as the template centres the window; never
    // larger than the work area.
    const Rect work = GetWorkArea();
    // The template's size is applied last, so it wins even over a work area that is smaller.
    const int w = std::max(templateSize.x, std::min(width, RectWidth(work)));
    const int h = std::max(templateSize.y, std::min(height, RectHeight(work)));
    MoveWindow(hwnd, work.left + (RectWidth(work) - w) / 2, work.top + (RectHeight(work) - h) / 2, w, h, true);
}

void MainWindow::SaveWindowSize() const {
    const Rect client = GetClientRect(hwnd);
    WriteUserSettings(SizeFile, {{"MainWindowWidth", RectWidth(client)}, {"MainWindowHeight", RectHeight(client)}});
}

}  // namespace kq
