/*
 * Runs template dialogs on top of Window. Create and DoModal leave the object in
 * DialogBeingCreated, DialogRouter links it to the window with the first message, and from then on
 * DialogProc turns messages into OnInitDialog, OnOK, OnCancel and TransferData. The modal flag,
 * set before the dialog is shown, decides whether closing means EndDialog or DestroyWindow.
 * WM_DESTROY undoes the link.
 */
#include "ui/dialog_window.h"

namespace kq {

namespace {

// The dialog whose window is being created, kept apart from the plain
// windows' one.
DialogWindow* DialogBeingCreated = nullptr;

bool CommonControlsInitialised = false;

}  // namespace

bool CommonControlsReady() { return CommonControlsInitialised; }

DialogWindow::DialogWindow(Window* parent_, int templateId_, const char* title_)
    : Window(parent_, title_, true), templateId(static_cast<std::uint16_t>(templateId_)) {
    CommonControlsInitialised = true;
}

DialogWindow::~DialogWindow() {
    if (DialogBeingCreated == this) DialogBeingCreated = nullptr;
    // Destroyed here, while DialogProc still reaches this class; Window's
    // destructor would be too late for it.
    if (hwnd) {
        selfDeleting = false;
        // WM_DESTROY comes during this call and sets hwnd to 0, so Window's destructor does not
        // destroy the window again.
        DestroyWindow(hwnd);
    }
}

Hwnd DialogWindow::Create() {
    DialogBeingCreated = this;
    modal = false;
    const Hwnd handle = CreateDialogParam(templateId, parent ? parent->hwnd : 0, &DialogWindow::DialogRouter, 0);
    // Still set only when no message came, as after a failed creation; left there, it would be
    // attached to the next dialog's window.
    if (DialogBeingCreated == this) DialogBeingCreated = nullptr;
    return handle;
}

int DialogWindow::DoModal() {
    modal = true;
    DialogBeingCreated = this;
    const LResult code = DialogBoxParam(templateId, parent ? parent->hwnd : 0, &DialogWindow::DialogRouter, 0);
    if (DialogBeingCreated == this) DialogBeingCreated = nullptr;
    modal = false;
    return static_cast<int>(code);
}

LResult DialogWindow::DialogRouter(Hwnd handle, std::uint32_t message, WParam wParam, LParam lParam) {
    auto* dialog = static_cast<DialogWindow*>(reinterpret_cast<Window*>(GetWindowUserData(handle)));
    if (!dialog) {
        dialog = DialogBeingCreated;
        if (!dialog) return 0;
        // Emptied before dispatching, so that a dialog opened from OnInitDialog can register
        // itself.
        DialogBeingCreated = nullptr;
        dialog->Attach(handle);
    }
    return dialog->DialogProc(message, wParam, lParam);
}

LResult DialogWindow::DialogProc(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Without a title the template's caption stays.
            if (title) SetWindowText(hwnd, title.get());
            OnInitDialog();
            TransferData(TransferToControls);
            break;
        case WM_COMMAND:
            if (LoWord(wParam) == IDOK) {
                OnOK();
                // OnOK still sees the object's old data, because the controls are read back only
                // afterwards. A modeless dialog stays open after OK.
                TransferData(TransferFromControls);
                if (modal) EndDialog(hwnd, DialogEndOk);
            } else if (LoWord(wParam) == IDCANCEL) {
                OnCancel();
                if (modal) EndDialog(hwnd, DialogEndCancel);
                else PostMessage(hwnd, WM_CLOSE, 0, 0);
            }
            break;
        case WM_CLOSE:
            if (modal) EndDialog(hwnd, DialogEndCancel);
            else DestroyWindow(hwnd);
            break;
        case WM_PAINT: PaintSequence(); break;
        case WM_DESTROY:
            OnDestroy();
            SetWindowUserData(hwnd, 0);
            DefaultProc(message, wParam, lParam);
            // hwnd must outlast the default processing, which uses it, so it is cleared last.
            hwnd = 0;
            break;
        default: break;
    }
    return 0;
}

}  // namespace kq
