// Control state: list boxes, combo boxes, buttons, progress bars, up-down
// controls and list views.
#include <algorithm>
#include <iterator>
#include <string>

#include "platform/ascii_case.h"
#include "platform/window_manager_state.h"

namespace kq {

namespace {

// Keeps the state of the standard controls in their window records: entries and selection, check
// state, ranges and positions, list view items. Most calls look the record up by handle and kind,
// change it, and report the change through Notify; a handle of the wrong kind changes nothing and
// gives a neutral result such as -1, 0 or false. Setting state on a list box, button or progress
// bar sends the parent nothing: its messages come from PostControlCommand, called by the Input*
// functions, while edit texts and list view states report to the parent from here.
WindowEntry* Control(Hwnd hwnd, ControlKind kind) {
    WindowManager* wm = CurrentWindowManager();
    WindowEntry* e = wm ? wm->FindControl(hwnd) : nullptr;
    return e && e->record.kind == kind ? e : nullptr;
}

// List boxes and combo boxes share the entry and selection calls, so both kinds pass here. A list
// view does not: its items live in the same vector but follow the ListView* calls.
WindowEntry* List(Hwnd hwnd) {
    WindowManager* wm = CurrentWindowManager();
    WindowEntry* e = wm ? wm->FindControl(hwnd) : nullptr;
    if (!e) return nullptr;
    ControlKind k = e->record.kind;
    return k == ControlKind::ListBox || k == ControlKind::ComboBox ? e : nullptr;
}

// The sort flag has to be read according to the kind, since LBS_SORT and CBS_SORT are separate
// style bits.
bool Sorted(const WindowRecord& r) {
    return r.kind == ControlKind::ListBox ? (r.style & LBS_SORT) != 0 : (r.style & CBS_SORT) != 0;
}

// The sign is tested before the cast, which would turn -1 into a huge unsigned number. An empty
// list has no valid index.
bool ValidIndex(const WindowRecord& r, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < r.items.size();
}

// A combo box with an edit line shows the selected entry's text in it.
void FollowSelection(WindowEntry& e) {
    WindowRecord& r = e.record;
    if (r.kind != ControlKind::ComboBox) return;
    // With no selection (-1) the text becomes empty. The record is written directly and not
    // through SetControlText, so following the selection never counts as typing and posts no
    // CBN_EDITCHANGE.
    r.text = ValidIndex(r, r.selection) ? r.items[r.selection].text : std::string();
    CurrentWindowManager()->Notify(r.hwnd, WindowChange::Text);
}

// Expects an index from 0 to the number of entries; the callers see to that.
int InsertAt(WindowEntry& e, int index, std::string_view text) {
    WindowRecord& r = e.record;
    r.items.insert(r.items.begin() + index, ListItem{std::string(text), 0, 0});
    // Keeps the same entry selected. With entry 2 selected, an insertion at 2 or before makes it
    // 3, while one at 3 leaves it at 2. No selection (-1) stays as it is, since index is never
    // negative.
    if (r.selection >= index) ++r.selection;
    CurrentWindowManager()->Notify(r.hwnd, WindowChange::Items);
    return index;
}

// Takes plain values and not a reference to the item, because the parent's handler may change the
// list while it runs.
void SendListViewChange(Hwnd view, int index, std::uint32_t oldState, std::uint32_t newState, LParam data) {
    const WindowRecord* r = FindWindowRecord(view);
    if (!r || !r->parent) return;
    ListViewNotify notify;
    notify.hdr = {view, static_cast<std::uintptr_t>(r->id), LVN_ITEMCHANGED};
    notify.item = index;
    notify.newState = newState;
    notify.oldState = oldState;
    notify.changed = LVIF_STATE;
    notify.itemData = data;
    // Has to be sent, not posted: the message carries the address of a local that is gone once
    // this function returns.
    SendMessage(r->parent, WM_NOTIFY, static_cast<WParam>(r->id), reinterpret_cast<LParam>(&notify));
}

}  // namespace

// Class names match in any case. The style matters for buttons and statics only, and there the
// masked bits hold one type number, so they are compared as a whole and not tested as flags.
// Button types not listed count as push buttons, and an unknown class gives None.
ControlKind KindOf(std::string_view className, std::uint32_t style) {
    if (EqualNoCase(className, ButtonClass)) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return ControlKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
        case BS_GROUPBOX: return ControlKind::GroupBox;
        default: return ControlKind::PushButton;
        }
    }
    if (EqualNoCase(className, StaticClass)) {
        std::uint32_t type = style & SS_TYPEMASK;
        return type == SS_BLACKFRAME || type == SS_ETCHEDFRAME ? ControlKind::Frame : ControlKind::Static;
    }
    if (EqualNoCase(className, EditClass)) return ControlKind::Edit;
    if (EqualNoCase(className, ComboBoxClass)) return ControlKind::ComboBox;
    if (EqualNoCase(className, ListBoxClass)) return ControlKind::ListBox;
    if (EqualNoCase(className, ListViewClass)) return ControlKind::ListView;
    if (EqualNoCase(className, UpDownClass)) return ControlKind::UpDown;
    if (EqualNoCase(className, ProgressClass)) return ControlKind::Progress;
    return ControlKind::None;
}

// The id goes into the low word of wParam and the code into the high word, with the control's
// handle in lParam. Being posted, the message reaches the parent only when the program takes it
// from its queue. Without a living parent nothing is posted.
void PostControlCommand(WindowManager& wm, const WindowEntry& control, unsigned code) {
    const WindowRecord& r = control.record;
    if (!r.parent || !wm.Find(r.parent)) return;
    PostMessage(r.parent, WM_COMMAND, MakeWParam(static_cast<unsigned>(r.id), code), static_cast<LParam>(r.hwnd));
}

// Stores the text, tells the backend, then tells the parent. A change by the program is sent, so
// the parent's EN_CHANGE handler has run before this returns; a change by the user is posted and
// waits its turn in the queue. A combo box reports only the user's changes.
void SetControlText(WindowManager& wm, WindowEntry& control, std::string_view text, bool byUser) {
    WindowRecord& r = control.record;
    r.text = std::string(text);
    // Copied before the backend is told, so that the edit branch needs nothing more from the
    // record.
    Hwnd hwnd = r.hwnd;
    Hwnd parent = r.parent;
    int id = r.id;
    ControlKind kind = r.kind;
    wm.Notify(hwnd, WindowChange::Text);
    if (kind == ControlKind::Edit) {
        // An edit reports every change of its text, whoever made it.
        WParam wParam = MakeWParam(static_cast<unsigned>(id), EN_CHANGE);
        if (byUser) PostMessage(parent, WM_COMMAND, wParam, static_cast<LParam>(hwnd));
        else SendMessage(parent, WM_COMMAND, wParam, static_cast<LParam>(hwnd));
    } else if (kind == ControlKind::ComboBox && byUser) {
        PostControlCommand(wm, control, CBN_EDITCHANGE);
    }
}

LResult ControlProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_CHAR: {
        // Typing in a list box selects the next entry that starts with the
        // character, wrapping round, as the user picking it would.
        const WindowRecord* r = FindWindowRecord(hwnd);
        // Control characters below 32 and codes above 255, which do not fit the one char searched
        // for, are ignored.
        if (!r || r->kind != ControlKind::ListBox || wParam < 32 || wParam > 255) return 0;
        const char typed[] = {static_cast<char>(wParam), 0};
        // The search begins after the selected entry, so repeating a key steps through the
        // matches: with Ada, Abe and Bob and entry 0 selected, "a" selects 1 and another "a" goes
        // back to 0. The selected entry is looked at last, so finding it again means it is the
        // sole match, and no selection message is posted.
        const int found = ListFindString(hwnd, r->selection, typed);
        if (found >= 0 && found != r->selection) InputSelect(hwnd, found);
        return 0;
    }
    case WM_SETTEXT:
        // A null lParam sets an empty text.
        SetWindowText(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 1;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// --- list boxes and combo boxes --------------------------------------------------

int ListAddString(Hwnd list, std::string_view text) {
    WindowEntry* e = List(list);
    if (!e) return -1;
    auto& items = e->record.items;
    int index = static_cast<int>(items.size());
    if (Sorted(e->record)) {
        // The binary search relies on the entries already being in LessNoCase order. upper_bound
        // puts a new text behind its equals, so duplicates stay in the order they were added: "Ab"
        // added to "ab", "AB" gets index 2.
        auto at = std::upper_bound(items.begin(), items.end(), text,
                                   [](std::string_view t, const ListItem& item) { return LessNoCase(t, item.text); });
        index = static_cast<int>(at - items.begin());
    }
    return InsertAt(*e, index, text);
}

// Adds a whole batch with one sort, one merge and a single Notify, where repeated ListAddString
// calls would search, shift and notify for each text. Returns the new number of entries, not an
// index.
int ListAddStrings(Hwnd list, std::vector<std::string> texts) {
    WindowEntry* e = List(list);
    if (!e) return -1;
    WindowRecord& r = e->record;
    std::vector<ListItem>& items = r.items;
    const auto byText = [](const ListItem& a, const ListItem& b) { return LessNoCase(a.text, b.text); };
    std::vector<ListItem> added;
    added.reserve(texts.size());
    for (std::string& text : texts) added.push_back(ListItem{std::move(text), 0, 0});
    if (!Sorted(r)) {
        items.insert(items.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    } else {
        // A batch already in order skips the sort. The stable sort keeps equal texts in the order
        // given, as adding them one by one would.
        if (!std::is_sorted(added.begin(), added.end(), byText)) std::stable_sort(added.begin(), added.end(), byText);
        // Must come before the merge, which moves the entries out of the old vector. With "b", "d"
        // and "d" selected (1), adding "a", "c", "d" finds two texts below "d", so the selection
        // becomes 3; the merged list is a, b, c, d, d, and 3 is the old "d".
        if (r.selection >= 0) {
            // Entries go before the selected one only when they sort below it.
            r.selection += static_cast<int>(std::lower_bound(added.begin(), added.end(), items[r.selection], byText) -
                                            added.begin());
        }
        std::vector<ListItem> merged;
        merged.reserve(items.size() + added.size());
        // On equal texts std::merge takes the existing entry first.
        std::merge(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()),
                   std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
                   std::back_inserter(merged), byText);
        items = std::move(merged);
    }
    CurrentWindowManager()->Notify(r.hwnd, WindowChange::Items);
    return static_cast<int>(items.size());
}

// A negative index appends, and an index equal to the count is allowed and does the same; anything
// larger is refused with -1. The position is taken as given even when the list has the sort style,
// so the caller answers for the order that ListAddString's search relies on.
int ListInsertString(Hwnd list, int index, std::string_view text) {
    WindowEntry* e = List(list);
    if (!e) return -1;
    int count = static_cast<int>(e->record.items.size());
    if (index < 0) index = count;
    if (index > count) return -1;
    return InsertAt(*e, index, text);
}

// Returns the number of entries left, so 0 means the list is now empty and -1 that nothing was
// deleted.
int ListDeleteString(Hwnd list, int index) {
    WindowEntry* e = List(list);
    if (!e || !ValidIndex(e->record, index)) return -1;
    WindowRecord& r = e->record;
    r.items.erase(r.items.begin() + index);
    // Deleting the selected entry leaves no selection instead of passing it to a neighbour.
    // Deleting an earlier one shifts the index: selection 4 becomes 3 when entry 1 goes.
    if (r.selection == index) r.selection = -1;
    else if (r.selection > index) --r.selection;
    CurrentWindowManager()->Notify(list, WindowChange::Items);
    return static_cast<int>(r.items.size());
}

void ListResetContent(Hwnd list) {
    WindowEntry* e = List(list);
    if (!e) return;
    e->record.items.clear();
    e->record.selection = -1;
    e->record.topIndex = 0;
    CurrentWindowManager()->Notify(list, WindowChange::Items);
}

// -1 tells a handle that is no list from an empty list, which gives 0.
int ListGetCount(Hwnd list) {
    WindowEntry* e = List(list);
    return e ? static_cast<int>(e->record.items.size()) : -1;
}

int ListGetCurSel(Hwnd list) {
    WindowEntry* e = List(list);
    return e ? e->record.selection : -1;
}

// An index outside the list clears the selection and returns -1, which is also how a caller
// deselects on purpose. No message goes to the parent; InputSelect adds that for choices of the
// user.
int ListSetCurSel(Hwnd list, int index) {
    WindowEntry* e = List(list);
    if (!e) return -1;
    WindowRecord& r = e->record;
    r.selection = ValidIndex(r, index) ? index : -1;
    // A selection above the first visible entry pulls the top up to it. One further down leaves
    // topIndex alone.
    if (r.selection >= 0 && r.selection < r.topIndex) r.topIndex = r.selection;
    CurrentWindowManager()->Notify(list, WindowChange::State);
    FollowSelection(*e);
    return r.selection;
}

// nullopt marks a bad index, so that an entry with an empty text can still be told apart.
std::optional<std::string> ListGetText(Hwnd list, int index) {
    WindowEntry* e = List(list);
    if (!e || !ValidIndex(e->record, index)) return std::nullopt;
    return e->record.items[index].text;
}

// Matches the beginning of the text without regard to case. An empty prefix matches the first
// entry looked at.
int ListFindString(Hwnd list, int start, std::string_view prefix) {
    WindowEntry* e = List(list);
    if (!e) return -1;
    const auto& items = e->record.items;
    int count = static_cast<int>(items.size());
    if (count == 0) return -1;
    // The search starts after start and wraps, testing start itself last: with 3 entries and start
    // 2 the order is 0, 1, 2. A start of -1 or past the end begins at entry 0.
    int first = start < 0 || start >= count ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
        int i = (first + n) % count;
        std::string_view text = items[i].text;
        if (text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix)) return i;
    }
    return -1;
}

// The value belongs to the program and is not reported to the backend, so no Notify follows.
bool ListSetItemData(Hwnd list, int index, LParam data) {
    WindowEntry* e = List(list);
    if (!e || !ValidIndex(e->record, index)) return false;
    e->record.items[index].data = data;
    return true;
}

// -1 also stands for a bad index, so a stored -1 cannot be told from a failure.
LParam ListGetItemData(Hwnd list, int index) {
    WindowEntry* e = List(list);
    if (!e || !ValidIndex(e->record, index)) return -1;
    return e->record.items[index].data;
}

bool ListSetItemMarks(Hwnd list, std::vector<std::string> marks) {
    WindowEntry* e = List(list);
    if (!e) return false;
    std::vector<ListItem>& items = e->record.items;
    // Marks are matched to entries by position. Entries beyond the end of marks lose theirs and
    // surplus marks are dropped, so an empty vector clears them all. A mark is part of its entry
    // and moves with it when others are inserted or deleted.
    for (std::size_t i = 0; i < items.size(); ++i) items[i].mark = i < marks.size() ? std::move(marks[i]) : std::string();
    CurrentWindowManager()->Notify(list, WindowChange::Items);
    return true;
}

std::string ListGetItemMark(Hwnd list, int index) {
    WindowEntry* e = List(list);
    if (!e || !ValidIndex(e->record, index)) return {};
    return e->record.items[index].mark;
}

bool ListSetTabStops(Hwnd list, std::vector<int> stops) {
    // Tab stops are for list boxes only, hence Control and not List, which would let combo boxes
    // through.
    WindowEntry* e = Control(list, ControlKind::ListBox);
    if (!e) return false;
    e->record.tabStops = std::move(stops);
    CurrentWindowManager()->Notify(list, WindowChange::Items);
    return true;
}

int ListGetTopIndex(Hwnd list) {
    WindowEntry* e = List(list);
    return e ? e->record.topIndex : 0;
}

// An index outside the list is refused and not clamped, so the call fails for an empty list.
bool ListSetTopIndex(Hwnd list, int index) {
    WindowEntry* e = List(list);
    if (!e || !ValidIndex(e->record, index)) return false;
    e->record.topIndex = index;
    CurrentWindowManager()->Notify(list, WindowChange::State);
    return true;
}

// --- buttons -----------------------------------------------------------------------

int ButtonGetCheck(Hwnd button) {
    WindowManager* wm = CurrentWindowManager();
    WindowEntry* e = wm ? wm->FindControl(button) : nullptr;
    // The kind is not checked here. A missing control reads as unchecked.
    return e ? e->record.check : 0;
}

// Sets this one button only; clearing the other radio buttons of a group is done by InputClick.
void ButtonSetCheck(Hwnd button, int state) {
    WindowManager* wm = CurrentWindowManager();
    WindowEntry* e = wm ? wm->FindControl(button) : nullptr;
    if (!e) return;
    ControlKind k = e->record.kind;
    if (k != ControlKind::CheckBox && k != ControlKind::RadioButton) return;
    std::uint32_t type = e->record.style & BS_TYPEMASK;
    bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
    // Values the button cannot show become BST_CHECKED: BST_INDETERMINATE on a plain check box is
    // stored as checked, while a three-state box keeps it.
    if (state < BST_UNCHECKED || state > BST_INDETERMINATE || (state == BST_INDETERMINATE && !threeState))
        state = state == BST_UNCHECKED ? BST_UNCHECKED : BST_CHECKED;
    // An unchanged state is not reported to the backend.
    if (e->record.check == state) return;
    e->record.check = state;
    wm->Notify(button, WindowChange::State);
}

// --- progress bars -----------------------------------------------------------------

void ProgressSetRange(Hwnd bar, int minimum, int maximum) {
    WindowEntry* e = Control(bar, ControlKind::Progress);
    if (!e) return;
    WindowRecord& r = e->record;
    r.rangeMin = minimum;
    r.rangeMax = maximum;
    // The position is pulled into the new range: 80 becomes 50 when the range shrinks to 0..50.
    // The ends are put in order first, since std::clamp needs its low bound not above the high one
    // and callers may pass them reversed.
    r.position = std::clamp(r.position, std::min(minimum, maximum), std::max(minimum, maximum));
    CurrentWindowManager()->Notify(bar, WindowChange::State);
}

// Returns the position before the call, not the one now stored, which may differ from the request
// by the clamping.
int ProgressSetPos(Hwnd bar, int position) {
    WindowEntry* e = Control(bar, ControlKind::Progress);
    if (!e) return 0;
    WindowRecord& r = e->record;
    int before = r.position;
    r.position = std::clamp(position, std::min(r.rangeMin, r.rangeMax), std::max(r.rangeMin, r.rangeMax));
    CurrentWindowManager()->Notify(bar, WindowChange::State);
    return before;
}

int ProgressSetStep(Hwnd bar, int step) {
    WindowEntry* e = Control(bar, ControlKind::Progress);
    if (!e) return 0;
    int before = e->record.step;
    // Nothing is reported to the backend, as the step has no effect until ProgressStepIt uses it.
    e->record.step = step;
    return before;
}

int ProgressStepIt(Hwnd bar) {
    WindowEntry* e = Control(bar, ControlKind::Progress);
    if (!e) return 0;
    WindowRecord& r = e->record;
    int before = r.position;
    // Added in a wider type so that a large position and step cannot overflow an int.
    long long next = static_cast<long long>(r.position) + r.step;
    // A step past the range starts again at rangeMin and is not clamped. In 0..100 with step 10,
    // 90 goes to 100 and stays there until the next step gives 110 and so 0.
    r.position = next > r.rangeMax || next < r.rangeMin ? r.rangeMin : static_cast<int>(next);
    CurrentWindowManager()->Notify(bar, WindowChange::State);
    return before;
}

int ProgressGetPos(Hwnd bar) {
    WindowEntry* e = Control(bar, ControlKind::Progress);
    return e ? e->record.position : 0;
}

// --- up-down controls --------------------------------------------------------------

void UpDownSetRange(Hwnd updown, int minimum, int maximum) {
    WindowEntry* e = Control(updown, ControlKind::UpDown);
    if (!e) return;
    e->record.rangeMin = minimum;
    e->record.rangeMax = maximum;
    CurrentWindowManager()->Notify(updown, WindowChange::State);
}

int UpDownSetPos(Hwnd updown, int position) {
    WindowEntry* e = Control(updown, ControlKind::UpDown);
    if (!e) return 0;
    WindowRecord& r = e->record;
    int before = r.position;
    r.position = std::clamp(position, std::min(r.rangeMin, r.rangeMax), std::max(r.rangeMin, r.rangeMax));
    // Style, buddy and position are read out before the calls below, as setting the buddy's text
    // can run code of the program that changes windows.
    std::uint32_t style = r.style;
    Hwnd buddy = r.buddy;
    int shown = r.position;
    CurrentWindowManager()->Notify(updown, WindowChange::State);
    // Only with UDS_SETBUDDYINT does the buddy show the number.
    if ((style & UDS_SETBUDDYINT) && buddy) SetWindowText(buddy, std::to_string(shown));
    return before;
}

int UpDownGetPos(Hwnd updown) {
    WindowEntry* e = Control(updown, ControlKind::UpDown);
    return e ? e->record.position : 0;
}

Hwnd UpDownSetBuddy(Hwnd updown, Hwnd buddy) {
    WindowEntry* e = Control(updown, ControlKind::UpDown);
    if (!e) return 0;
    Hwnd before = e->record.buddy;
    // A handle that is no window is stored as 0, so passing 0 detaches the buddy. Its text changes
    // only with the next UpDownSetPos.
    e->record.buddy = IsWindow(buddy) ? buddy : 0;
    return before;
}

Hwnd UpDownGetBuddy(Hwnd updown) {
    WindowEntry* e = Control(updown, ControlKind::UpDown);
    return e ? e->record.buddy : 0;
}

// --- list views ----------------------------------------------------------------------

int ListViewInsertColumn(Hwnd view, int index, std::string_view text, int width) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    if (!e) return -1;
    auto& columns = e->record.columns;
    // A negative index puts the column first, whereas ListViewInsertItem takes it to mean the end.
    index = std::clamp(index, 0, static_cast<int>(columns.size()));
    columns.insert(columns.begin() + index, ListViewColumn{std::string(text), width});
    CurrentWindowManager()->Notify(view, WindowChange::Items);
    return index;
}

int ListViewInsertItem(Hwnd view, int index, std::string_view text, LParam data) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    if (!e) return -1;
    auto& items = e->record.items;
    // Negative and too large indexes both append: with 3 items, -1 and 9 give 3. The return value
    // tells where the item went.
    index = index < 0 ? static_cast<int>(items.size()) : std::min(index, static_cast<int>(items.size()));
    // No selection index needs shifting as in InsertAt, because each list view item carries its
    // selected and focused bits in its own state.
    items.insert(items.begin() + index, ListItem{std::string(text), data, 0});
    CurrentWindowManager()->Notify(view, WindowChange::Items);
    return index;
}

bool ListViewDeleteAllItems(Hwnd view) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    if (!e) return false;
    // The states vanish with the items; no LVN_ITEMCHANGED is sent for those that were selected.
    e->record.items.clear();
    CurrentWindowManager()->Notify(view, WindowChange::Items);
    return true;
}

int ListViewGetItemCount(Hwnd view) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    return e ? static_cast<int>(e->record.items.size()) : 0;
}

std::string ListViewGetItemText(Hwnd view, int index) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    if (!e || !ValidIndex(e->record, index)) return {};
    return e->record.items[index].text;
}

LParam ListViewGetItemData(Hwnd view, int index) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    // A bad index gives 0 here, whereas ListGetItemData gives -1.
    if (!e || !ValidIndex(e->record, index)) return 0;
    return e->record.items[index].data;
}

// Changes only the bits in mask: old state 3 with state 1 and mask 2 gives (3 & ~2) | (1 & 2) = 1.
// Index -1 means all items and succeeds on an empty view too. The parent's handler runs between
// items; if it shortens the list, the call returns false and the items already done keep their new
// state.
bool ListViewSetItemState(Hwnd view, int index, std::uint32_t state, std::uint32_t mask) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    if (!e) return false;
    int count = static_cast<int>(e->record.items.size());
    if (index >= count || index < -1) return false;
    int first = index < 0 ? 0 : index;
    int last = index < 0 ? count - 1 : index;
    for (int i = first; i <= last; ++i) {
        e = Control(view, ControlKind::ListView);  // a notification may have changed the list
        if (!e || i >= static_cast<int>(e->record.items.size())) return false;
        ListItem& item = e->record.items[i];
        std::uint32_t oldState = item.state;
        std::uint32_t newState = (oldState & ~mask) | (state & mask);
        // Items whose state stays the same cause neither a backend update nor a message, so a
        // handler that sets the same state again does not recurse.
        if (newState == oldState) continue;
        item.state = newState;
        // Copied while the item reference is still good; the calls after it may change the list.
        LParam data = item.data;
        CurrentWindowManager()->Notify(view, WindowChange::State);
        SendListViewChange(view, i, oldState, newState, data);
    }
    return true;
}

std::uint32_t ListViewGetItemState(Hwnd view, int index, std::uint32_t mask) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    if (!e || !ValidIndex(e->record, index)) return 0;
    return e->record.items[index].state & mask;
}

// Looks after start, without wrapping, so -1 begins at the first item and passing each result back
// in visits the matches until -1 ends the walk. LVNI_SELECTED is the only flag heeded.
int ListViewGetNextItem(Hwnd view, int start, int flags) {
    WindowEntry* e = Control(view, ControlKind::ListView);
    if (!e) return -1;
    const auto& items = e->record.items;
    for (int i = std::max(start + 1, 0); i < static_cast<int>(items.size()); ++i) {
        if ((flags & LVNI_SELECTED) && !(items[i].state & LVIS_SELECTED)) continue;
        return i;
    }
    return -1;
}

}  // namespace kq
