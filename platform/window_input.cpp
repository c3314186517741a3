// User input as the backends deliver it: each call changes the model the
// way the control itself would and posts the messages it would send.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/window_manager_state.h"

namespace kq {

namespace {

// Turns what the user did into model changes and messages. A call first checks that the window
// takes input, then updates the control's state through the same setters the program uses, and
// last posts the notification, so a handler that runs later finds the new state in place. List
// view changes and dropped files are sent instead, and their handlers run inside the call.
// InputPlaceWindow differs: it takes over a geometry without asking whether the window accepts
// input.
WindowEntry* InputTarget(Hwnd hwnd) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm || !wm->AcceptsInput(hwnd)) return nullptr;
    return wm->Find(hwnd);
}

// The radio buttons of one group: siblings from a WS_GROUP control (or the
// first) up to the next one.
std::vector<Hwnd> RadioGroup(WindowManager& wm, Hwnd button) {
    // The button must exist, as its record is read without a check; InputClick has looked it up
    // before.
    const WindowRecord* r = FindWindowRecord(button);
    std::vector<Hwnd> group, current;
    bool found = false;
    for (Hwnd sibling : ChildWindows(r->parent)) {
        const WindowRecord* s = FindWindowRecord(sibling);
        // A WS_GROUP sibling ends the group collected so far. With A (WS_GROUP), B, C (WS_GROUP),
        // D, a click on B stops at C with A and B; for D the first group is thrown away at C and C
        // and D remain.
        if ((s->style & WS_GROUP) && !current.empty()) {
            if (found) break;
            current.clear();
        }
        if (sibling == button) found = true;
        current.push_back(sibling);
    }
    // Labels and other controls between the radio buttons count for finding the group's ends but
    // are left out of the result.
    for (Hwnd h : current) {
        WindowEntry* e = wm.Find(h);
        if (e && e->record.kind == ControlKind::RadioButton) group.push_back(h);
    }
    return group;
}

bool IsSimpleCombo(const WindowRecord& r) {
    // The two low bits hold one type number. Testing CBS_SIMPLE as a flag would also match
    // CBS_DROPDOWNLIST, which contains its bit.
    return r.kind == ControlKind::ComboBox && (r.style & 0x3) == CBS_SIMPLE;
}

// Adds up the positions from the window to its top-level parent: a child at (10, 20) in a window
// at (100, 50) gives (110, 70).
Point ScreenOrigin(WindowManager& wm, Hwnd hwnd) {
    Point origin;
    for (WindowEntry* e = wm.Find(hwnd); e; e = wm.Find(e->record.parent)) {
        origin.x += e->record.x;
        origin.y += e->record.y;
    }
    return origin;
}

}  // namespace

void InputClick(Hwnd control) {
    WindowEntry* e = InputTarget(control);
    if (!e) return;
    WindowManager& wm = *CurrentWindowManager();
    std::uint32_t type = e->record.style & BS_TYPEMASK;
    switch (e->record.kind) {
    case ControlKind::CheckBox:
        // Only the AUTO types change by themselves; a plain check box or radio button just reports
        // the click and leaves its state to the program. A three-state box cycles 0, 1, 2 and back
        // to 0.
        if (type == BS_AUTOCHECKBOX) ButtonSetCheck(control, e->record.check == BST_CHECKED ? 0 : 1);
        else if (type == BS_AUTO3STATE) ButtonSetCheck(control, (e->record.check + 1) % 3);
        break;
    case ControlKind::RadioButton:
        if (type == BS_AUTORADIOBUTTON) {
            // Only automatic radio buttons of the same group are cleared, and before this one is
            // set, so that two are never checked at once.
            for (Hwnd other : RadioGroup(wm, control))
                if (other != control && (GetWindowStyle(other) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    ButtonSetCheck(other, BST_UNCHECKED);
            ButtonSetCheck(control, BST_CHECKED);
        }
        break;
    case ControlKind::PushButton: break;
    default: return;
    }
    // Looked up again because the check changes went through the backend in between. The click is
    // posted even when the state did not change, as for a radio button already checked.
    if ((e = wm.Find(control))) PostControlCommand(wm, *e, BN_CLICKED);
}

void InputSelect(Hwnd list, int index) {
    WindowEntry* e = InputTarget(list);
    if (!e) return;
    if (e->record.kind == ControlKind::ListView) {
        InputListViewSelect(list, index);
        return;
    }
    if (e->record.kind != ControlKind::ListBox && e->record.kind != ControlKind::ComboBox) return;
    // An index outside the list is ignored here, whereas ListSetCurSel would clear the selection.
    if (index < 0 || index >= static_cast<int>(e->record.items.size())) return;
    ListSetCurSel(list, index);
    WindowManager& wm = *CurrentWindowManager();
    // A combo box reports each choice, a list box only when it has LBS_NOTIFY. Choosing the entry
    // already selected is reported as well.
    if (e->record.kind == ControlKind::ComboBox) PostControlCommand(wm, *e, CBN_SELCHANGE);
    else if (e->record.style & LBS_NOTIFY) PostControlCommand(wm, *e, LBN_SELCHANGE);
}

void InputDoubleClick(Hwnd list, int index) {
    WindowEntry* e = InputTarget(list);
    if (!e) return;
    // The selection comes first, so its message is queued ahead of the double click and the
    // handler reads the entry that was clicked.
    InputSelect(list, index);
    // Checked afresh, since selecting in a list view runs the parent's handler, which may disable
    // or destroy the window or shorten the list.
    if (!(e = InputTarget(list)) || index < 0 || index >= static_cast<int>(e->record.items.size())) return;
    WindowManager& wm = *CurrentWindowManager();
    if (IsSimpleCombo(e->record)) PostControlCommand(wm, *e, CBN_DBLCLK);
    else if (e->record.kind == ControlKind::ListBox && (e->record.style & LBS_NOTIFY))
        PostControlCommand(wm, *e, LBN_DBLCLK);
}

// Takes the whole new text, not a keystroke. A refused text leaves the old one in place: "12a" in
// a digits-only edit changes nothing, while an empty text passes and clears it.
void InputEditText(Hwnd control, std::string_view text) {
    WindowEntry* e = InputTarget(control);
    if (!e) return;
    WindowRecord& r = e->record;
    if (r.kind == ControlKind::Edit) {
        if (r.style & ES_READONLY) return;
        if ((r.style & ES_NUMBER) &&
            !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return;  // a digits-only edit refuses other characters
    } else if (r.kind != ControlKind::ComboBox || (r.style & 0x3) == CBS_DROPDOWNLIST) {
        return;
    }
    // A backend that reports back a text the model has just set ends here, without another
    // EN_CHANGE.
    if (r.text == text) return;
    SetControlText(*CurrentWindowManager(), *e, text, true);
}

void InputSpin(Hwnd updown, int delta) {
    WindowEntry* e = InputTarget(updown);
    if (!e || e->record.kind != ControlKind::UpDown) return;
    const WindowRecord& r = e->record;
    // Added in a wider type so that the sum cannot overflow; at 9 in 0..10 a delta of 5 gives 10.
    long long wanted = static_cast<long long>(r.position) + delta;
    int position = static_cast<int>(std::clamp<long long>(wanted, std::min(r.rangeMin, r.rangeMax),
                                                          std::max(r.rangeMin, r.rangeMax)));
    // At the end of the range further spinning posts nothing.
    if (position == r.position) return;
    Hwnd parent = r.parent;
    // Position and buddy text are updated before WM_VSCROLL is posted, so the handler sees both.
    UpDownSetPos(updown, position);
    PostMessage(parent, WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, static_cast<unsigned>(position)),
                static_cast<LParam>(updown));
}

void InputListViewSelect(Hwnd view, int index) {
    WindowEntry* e = InputTarget(view);
    if (!e || e->record.kind != ControlKind::ListView) return;
    if (index < 0 || index >= static_cast<int>(e->record.items.size())) return;
    constexpr std::uint32_t both = LVIS_FOCUSED | LVIS_SELECTED;
    int count = static_cast<int>(e->record.items.size());
    // The others lose selection and focus before the chosen item gets them, so the parent hears of
    // the deselection first and never finds two items selected by this call.
    for (int i = 0; i < count; ++i)
        if (i != index) ListViewSetItemState(view, i, 0, both);
    ListViewSetItemState(view, index, both, both);
}

void InputMouse(Hwnd hwnd, std::uint32_t message, WParam keys, int x, int y) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm || !wm->Find(hwnd)) return;
    // A window holding the capture gets the mouse wherever it is, even over a window that takes no
    // input.
    Hwnd target = wm->capture ? wm->capture : hwnd;
    if (!wm->capture && !wm->AcceptsInput(hwnd)) return;
    if (target != hwnd) {
        // Converts the point from hwnd's coordinates to the target's by way of the screen: (3, 4)
        // in a window at (110, 70) is (13, 24) for a target at (100, 50). Outside the target the
        // result may be negative.
        Point from = ScreenOrigin(*wm, hwnd);
        Point to = ScreenOrigin(*wm, target);
        x += from.x - to.x;
        y += from.y - to.y;
    }
    PostMessage(target, message, keys, MakeLParam(x, y));
}

void InputKey(Hwnd hwnd, int virtualKey, bool down) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm) return;
    // Without a window given, the key goes to the focus, and without a focus to the last of the
    // top-level windows.
    Hwnd target = hwnd ? hwnd : wm->focus;
    if (!target) {
        std::vector<Hwnd> top = TopLevelWindows();
        if (!top.empty()) target = top.back();
    }
    // The top-level window decides whether the key is taken, not the focused control itself.
    if (!target || !wm->AcceptsInput(wm->TopLevelOf(target))) {
        // Dropped, but the key is still up or down.
        if (virtualKey >= 0 && virtualKey < 256) wm->keysDown[virtualKey] = down;
        return;
    }
    // The key state changes when the message is taken from the queue, so
    // that GetKeyState answers as of the message being handled.
    PostMessage(target, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(virtualKey), down ? 1 : 0xC0000001);
}

void InputChar(Hwnd hwnd, int character) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm) return;
    Hwnd target = hwnd ? hwnd : wm->focus;
    // Unlike a key, a character without a focus window is dropped.
    if (!target || !wm->AcceptsInput(wm->TopLevelOf(target))) return;
    PostMessage(target, WM_CHAR, static_cast<WParam>(character), 1);
}

void InputMenuCommand(Hwnd hwnd, int id) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm || !wm->AcceptsInput(hwnd)) return;
    std::uint32_t state = GetMenuState(GetMenu(hwnd), id);
    // MenuItemMissing is a result of its own and no set of state bits, so it is ruled out before
    // the mask. A command the menu does not list is still posted.
    if (state != MenuItemMissing && (state & (MF_GRAYED | MF_DISABLED))) return;
    PostMessage(hwnd, WM_COMMAND, MakeWParam(static_cast<unsigned>(id), 0), 0);
}

void InputClose(Hwnd hwnd) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm || !wm->AcceptsInput(wm->TopLevelOf(hwnd))) return;
    // Only a request: the window stays until the program handles the message.
    PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void InputContextMenu(Hwnd control, int screenX, int screenY) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm || !wm->Find(control) || !wm->AcceptsInput(control)) return;
    const Hwnd parent = GetParent(control);
    // The parent gets the message, with the control in wParam; a top-level window gets its own.
    // The point stays in screen coordinates.
    PostMessage(parent ? parent : control, WM_CONTEXTMENU, control, MakeLParam(screenX, screenY));
}

void InputDropFiles(Hwnd hwnd, const std::vector<std::string>& paths) {
    WindowManager* wm = CurrentWindowManager();
    if (!wm || paths.empty()) return;
    const Hwnd top = wm->TopLevelOf(hwnd);
    if (!wm->AcceptsInput(top)) return;
    // Sent, not posted, because lParam points to the caller's vector, which need not outlive this
    // call. A handler that wants the paths later must copy them.
    SendMessage(top, WM_DROPFILES, 0, reinterpret_cast<LParam>(&paths));
}

void InputPlaceWindow(Hwnd hwnd, int x, int y, int width, int height) {
    WindowManager* wm = CurrentWindowManager();
    WindowEntry* e = wm ? wm->Find(hwnd) : nullptr;
    // Child windows are placed by the program alone.
    if (!e || e->record.parent) return;
    const WindowRecord& r = e->record;
    // A window without a sizing frame can be moved but keeps its size. Others are held to their
    // minimum: 150 x 300 asked with a minimum of 200 x 100 becomes 200 x 300.
    if (!(r.style & WS_THICKFRAME)) {
        width = r.width;
        height = r.height;
    } else {
        const Point minimum = GetMinTrackSize(hwnd);
        width = std::max(width, minimum.x);
        height = std::max(height, minimum.y);
    }
    // A backend that reports the geometry the model already holds ends here, so the two do not
    // keep answering each other.
    if (x == r.x && y == r.y && width == r.width && height == r.height) return;
    const bool resized = width != r.width || height != r.height;
    MoveWindow(hwnd, x, y, width, height, resized);
}

}  // namespace kq
