/*
 * Describes one dialog and registers it under a fixed number, so that a test can create it by that
 * number and reach its controls by theirs. The function is inline because the header may be
 * included in several source files. It has to run before a dialog is created from the template.
 */
#pragma once
// A dialog template with one control of every kind, positions in dialog
// units chosen so that none of them falls on a half pixel.
#include "platform/resources.h"

namespace kq::test {

// The OK and Cancel buttons have no constant here: they use the standard IDOK and IDCANCEL, which
// give them their OK and Cancel behaviour.
inline constexpr int EveryControlTemplate = 3101;
inline constexpr int StaticId = 101, FrameId = 102, CheckId = 103, RadioId = 104, GroupId = 105, EditId = 106,
                     SpinId = 107, ComboId = 108, ListId = 109, ViewId = 110, ProgressId = 111;

inline void RegisterEveryControlTemplate() {
    DialogTemplate t;
    t.id = EveryControlTemplate;
    t.caption = "Template caption";
    t.width = 420;
    t.height = 352;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    // Fields are id, class, text, x, y, width, height and style. With 1.5 and 1.625 pixels to a
    // unit, a new row needs an even x and width, and a y and height that are not 4 above a
    // multiple of 8: y 12 would be 19.5. The edit field stays directly before the spin control,
    // because UDS_AUTOBUDDY pairs a spin control with the window preceding it.
    t.controls = {
        {StaticId, StaticClass, "Direction", 4, 8, 40, 8, child | SS_LEFT},
        {FrameId, StaticClass, "", 6, 93, 204, 159, child | SS_BLACKFRAME},
        {IDOK, ButtonClass, "OK", 58, 106, 50, 14, child | BS_DEFPUSHBUTTON},
        {IDCANCEL, ButtonClass, "Cancel", 124, 106, 50, 14, child | BS_PUSHBUTTON},
        {CheckId, ButtonClass, "Run F", 6, 257, 34, 11, child | BS_AUTO3STATE | BS_PUSHLIKE},
        {RadioId, ButtonClass, "Palette", 214, 312, 30, 16, child | BS_AUTORADIOBUTTON | BS_PUSHLIKE},
        {GroupId, ButtonClass, "Group", 2, 0, 100, 40, child | BS_GROUPBOX},
        {EditId, EditClass, "", 348, 320, 40, 16, child | ES_NUMBER | ES_RIGHT | WS_BORDER},
        {SpinId, UpDownClass, "Spin1", 390, 320, 16, 16, child | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT},
        {ComboId, ComboBoxClass, "", 4, 272, 206, 56, child | CBS_SIMPLE | CBS_SORT | WS_VSCROLL},
        {ListId, ListBoxClass, "", 214, 216, 196, 56, child | LBS_NOTIFY | LBS_USETABSTOPS | WS_BORDER},
        {ViewId, ListViewClass, "", 8, 8, 218, 96, child | LVS_SINGLESEL | WS_BORDER},
        {ProgressId, ProgressClass, "", 10, 24, 100, 8, child},
    };
    RegisterDialogTemplate(t);
}

}  // namespace kq::test
