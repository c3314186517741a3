/*
 * Lays out a small dialog as a template and passes two strings through it. The template has to be
 * registered under the id that the constructor hands to its base. OnInitDialog then copies the
 * strings into the controls, and OnOK copies the edited one back, so the result is read from the
 * object's own field afterwards.
 */
#include "app/archive_name_dialog.h"

#include "platform/resources.h"
#include "platform/window_manager.h"

namespace kq {

void RegisterArchiveNameResources() {
    DialogTemplate d;
    d.id = ArchiveNameTemplate;
    d.caption = "Add to Archive";
    d.width = 260;
    d.height = 74;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // Labels that no code looks up share the id -1; the file text and the edit box need ids of
    // their own for GetDlgItem.
    d.controls = {
        {-1, StaticClass, "File:", 7, 7, 30, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
        {ArchiveNameFileId, StaticClass, "", 40, 7, 213, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
        {-1, StaticClass, "Name in the archive:", 7, 22, 120, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
        {ArchiveNameEditId, EditClass, "", 7, 33, 246, 12,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {IDOK, ButtonClass, "Add", 147, 53, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, ButtonClass, "Cancel", 203, 53, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    RegisterDialogTemplate(d);
}

ArchiveNameDialog::ArchiveNameDialog(Window* parent_, std::string file_, std::string name_)
    : DialogWindow(parent_, ArchiveNameTemplate, "Add to Archive"), file(std::move(file_)), name(std::move(name_)) {}

void ArchiveNameDialog::OnInitDialog() {
    SetWindowText(GetDlgItem(hwnd, ArchiveNameFileId), file);
    SetWindowText(GetDlgItem(hwnd, ArchiveNameEditId), name);
    SetFocus(GetDlgItem(hwnd, ArchiveNameEditId));
}

// Takes the text exactly as typed, empty included; until this runs, the field still holds the
// proposed name.
void ArchiveNameDialog::OnOK() { name = GetWindowText(GetDlgItem(hwnd, ArchiveNameEditId)); }

}  // namespace kq
