// The two small dialogs of the file list: the modeless "Loading list"
// progress box and the modal "Filter Extentions" box.
#include <cstring>

#include "app/file_list.h"
#include "app/main_window.h"
#include "platform/resources.h"
#include "ui/dialog_control.h"

namespace kq {

namespace {

// The filter is a char[4], so three characters leave room for the terminating zero.
constexpr int FilterLengthLimit = 3;

}  // namespace

void RegisterFileListResources() {
    DialogTemplate loading;
    loading.id = LoadingListTemplate;
    loading.caption = "Loading list";
    loading.width = 167;
    loading.height = 41;
    loading.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_CENTER;
    loading.controls = {
        {-1, StaticClass, "Percent Completed ...", 7, 5, 153, 10, WS_CHILD | WS_VISIBLE | SS_LEFT},
        {LoadingProgressId, ProgressClass, "", 7, 20, 153, 15, WS_CHILD | WS_VISIBLE | WS_BORDER},
    };
    RegisterDialogTemplate(loading);

    // Every control starts hidden and disabled; the dialog reveals them as
    // it initialises.
    const std::uint32_t hidden = WS_CHILD | WS_DISABLED;
    DialogTemplate filter;
    filter.id = FilterTemplate;
    filter.caption = "Filter Extentions";
    filter.width = 155;
    filter.height = 54;
    filter.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    filter.controls = {
        {FilterEditId, EditClass, "", 16, 22, 44, 12, hidden | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {IDOK, ButtonClass, "Ok", 98, 7, 50, 14, hidden | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, ButtonClass, "Cancel", 98, 33, 50, 14, hidden | WS_TABSTOP | BS_PUSHBUTTON},
        {FilterLabelId, StaticClass, "File extention to view :", 7, 7, 67, 8, hidden | SS_LEFT},
    };
    RegisterDialogTemplate(filter);
}

LoadingListDialog::LoadingListDialog(Window* parent_, const char* title_)
    : DialogWindow(parent_, LoadingListTemplate, title_) {}

// The control is looked up by its id at each call, so the id here must match the one in the
// template. The value is handed on without clamping.
void LoadingListDialog::SetPercent(int percent) { ProgressControl(this, LoadingProgressId).SetPos(percent); }

// Binds to the caller's array instead of copying it: OnOK writes straight into it, so the array
// must outlive the dialog.
FilterDialog::FilterDialog(Window* parent_, char (&filter)[4])
    : DialogWindow(parent_, FilterTemplate, "Filter Extentions"), extensionFilter(filter) {}

void FilterDialog::OnInitDialog() {
    for (int id : {IDOK, IDCANCEL, FilterEditId, FilterLabelId}) {
        DialogControl control(this, id);
        if (control.hwnd) ShowWindow(control.hwnd, SW_SHOW);
        control.Enable(true);
    }
    // strnlen stops after three characters even if no zero is found by then. A filter of "dc6"
    // fills the box with all three; an empty one leaves it blank.
    DialogControl(this, FilterEditId)
        .SetText(std::string_view(extensionFilter, strnlen(extensionFilter, FilterLengthLimit)));
}

void FilterDialog::OnOK() {
    DialogControl edit(this, FilterEditId);
    // Without the edit control the filter keeps its old value.
    if (!edit.hwnd) return;
    // The buffer starts as zeros and is copied whole, all four bytes, so a shorter entry leaves
    // nothing of the old one behind: "dc6" replaced by "d" is stored as 'd' and three zeros. Its
    // size must stay equal to that of extensionFilter.
    char typed[FilterLengthLimit + 1] = {};
    edit.GetText(typed);
    std::memcpy(extensionFilter, typed, sizeof typed);
}

}  // namespace kq
