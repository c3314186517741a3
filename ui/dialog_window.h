#pragma once
// Dialogs built from templates, modeless (Create) or modal (DoModal), with
// one life cycle: initialise (controls filled from the object's data), OK
// (data taken back from the controls), Cancel and close. The dialog router
// hands every message to DialogProc; subclasses that need more messages
// override it and pass on what they do not fully handle.
#include <cstdint>

#include "ui/window.h"

namespace kq {

// End codes of a modal dialog.
inline constexpr int DialogEndOk = 1;
inline constexpr int DialogEndCancel = 2;

// TransferData directions.
inline constexpr int TransferToControls = 0;
inline constexpr int TransferFromControls = 1;

class DialogWindow : public Window {
public:
    // Always self-deleting, though a dialog never deletes itself.
    DialogWindow(Window* parent, int templateId, const char* title);
    ~DialogWindow() override;

    // A modeless dialog from templateId, owned by the parent's window.
    Hwnd Create() override;

    // 35..38.
    virtual void OnInitDialog() {}
    virtual void OnOK() {}
    virtual void OnCancel() {}
    virtual void TransferData(int /*direction*/) {}
    // 39. The dispatcher; always answers 0, so the dialog manager's own
    // processing follows.
    virtual LResult DialogProc(std::uint32_t message, WParam wParam, LParam lParam);

    // Shows the dialog modally: DialogEndOk, DialogEndCancel, or -1 when it
    // could not be shown.
    int DoModal();

    static LResult DialogRouter(Hwnd handle, std::uint32_t message, WParam wParam, LParam lParam);

    std::uint32_t reserved = 0;
    bool modal = false;  // while shown by DoModal
    std::uint16_t templateId = 0;
};

// Whether a dialog has been constructed in this process (the first one
// readies the common controls, which our window manager always has).
bool CommonControlsReady();

}  // namespace kq
