/*
 * Forwards calls made on a wrapper object to the dialog control behind it. The constructor looks
 * the control up by id and stores the wrapper in the control's user-data slot, WrapperOf reads
 * that slot back, and the destructor empties it. In between, operations check hwnd first, so
 * queries on a wrapper without a control answer -1, 0 or an empty string. Text for fixed buffers
 * goes through CopyToBuffer.
 */
#include "ui/dialog_control.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/window_manager.h"
#include "ui/window.h"

namespace kq {

namespace {

// Copies what fits with a terminating zero; answers the characters copied.
int CopyToBuffer(std::string_view text, std::span<char> buffer) {
    if (buffer.empty()) return 0;
    // One place is kept for the zero: "hello" into a buffer of 4 becomes "hel" and answers 3.
    const std::size_t count = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

// Blanks around one run of digits, nothing else, and no more than 32 bits.
unsigned ParseUnsigned(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // value is at most 4294967295 before each step, so times ten plus a digit cannot overflow
        // 64 bits; "4294967296" passes the limit at its last digit and gives 0.
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    if (i == start) return 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // "42 " gives 42, but "42x" or "4 2" leaves text unread and gives 0.
    return i == text.size() ? static_cast<unsigned>(value) : 0;
}

}  // namespace

DialogControl::DialogControl(Window* parent_, int id_)
    : id(static_cast<std::uint16_t>(id_)), parent(parent_) {
    // The parent's window must exist by now: the handle is looked up only here, so a wrapper made
    // earlier stays without a control.
    if (parent && parent->hwnd) hwnd = GetDlgItem(parent->hwnd, id);
    // A later wrapper for the same control takes the slot over from an earlier one.
    if (hwnd) SetWindowUserData(hwnd, reinterpret_cast<LParam>(this));
}

DialogControl::~DialogControl() {
    // The control must not go on drawing with the font freed here.
    if (ownedFont && hwnd) {
        const WindowRecord* record = FindWindowRecord(hwnd);
        // ownedFont is freed only after this body, as members go last, so the control drops it in
        // time. A font that someone else has set since is left in place.
        if (record && record->font == ownedFont.get()) SendMessage(hwnd, WM_SETFONT, 0, 1);
    }
    // A notification after the wrapper is gone must not find it.
    if (hwnd && GetWindowUserData(hwnd) == reinterpret_cast<LParam>(this)) SetWindowUserData(hwnd, 0);
}

DialogControl* WrapperOf(Hwnd control) { return reinterpret_cast<DialogControl*>(GetWindowUserData(control)); }

void DialogControl::SetText(std::string_view text) {
    if (hwnd) SetWindowText(hwnd, text);
}

int DialogControl::GetText(std::span<char> buffer) {
    return CopyToBuffer(hwnd ? GetWindowText(hwnd) : std::string(), buffer);
}

std::string DialogControl::Text() const { return hwnd ? GetWindowText(hwnd) : std::string(); }

void DialogControl::SetInt(int value, bool isSigned) {
    // With -1, signed writes "-1" and unsigned writes "4294967295"; GetInt reads the second back
    // with the same bits but answers 0 for the first.
    SetText(isSigned ? std::to_string(value) : std::to_string(static_cast<unsigned>(value)));
}

unsigned DialogControl::GetInt() { return hwnd ? ParseUnsigned(GetWindowText(hwnd)) : 0; }

void DialogControl::Enable(bool enable) {
    if (hwnd) EnableWindow(hwnd, enable);
}

void DialogControl::Disable() { Enable(false); }

LResult DialogControl::OnNotify(const NotifyHeader&) { return -1; }

void DialogControl::Move(int x, int y) {
    if (!hwnd) return;
    const Rect now = GetWindowRect(hwnd);
    // Only the size of the old rectangle is usable here, since its corner is in screen
    // coordinates.
    MoveWindow(hwnd, x, y, RectWidth(now), RectHeight(now), true);
}

void DialogControl::SetOwnedFont(std::unique_ptr<Font> newFont, bool redraw) {
    // The control gets the new font before the assignment below frees the old one; the other way
    // round it would hold a freed font in between. A null font returns it to the default.
    if (hwnd) SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WParam>(newFont.get()), redraw ? 1 : 0);
    ownedFont = std::move(newFont);
}

// --- combo boxes ---------------------------------------------------------------

int ComboBoxControl::GetSelection() const { return hwnd ? ListGetCurSel(hwnd) : -1; }

int ComboBoxControl::AddString(std::string_view text) { return hwnd ? ListAddString(hwnd, text) : -1; }

void ComboBoxControl::Select(int index) {
    if (hwnd) ListSetCurSel(hwnd, index);
}

int ComboBoxControl::GetSelectionText(std::span<char> buffer) const {
    const int index = GetSelection();
    if (index >= 0) {
        if (auto text = ListGetText(hwnd, index)) CopyToBuffer(*text, buffer);
    }
    return index;
}

void ComboBoxControl::ResetContent() {
    if (hwnd) ListResetContent(hwnd);
}

// --- list boxes ------------------------------------------------------------------

int ListBoxControl::AddString(std::string_view text) { return hwnd ? ListAddString(hwnd, text) : -1; }

int ListBoxControl::FindPrefix(std::string_view prefix) const {
    return hwnd ? ListFindString(hwnd, -1, prefix) : -1;
}

void ListBoxControl::ResetContent() {
    if (hwnd) ListResetContent(hwnd);
}

void ListBoxControl::Select(int index) {
    if (hwnd) ListSetCurSel(hwnd, index);
}

int ListBoxControl::GetSelection() const { return hwnd ? ListGetCurSel(hwnd) : -1; }

int ListBoxControl::GetCount() const { return hwnd ? ListGetCount(hwnd) : 0; }

int ListBoxControl::GetItemText(int index, std::span<char> buffer) const {
    if (!hwnd) return -1;
    const std::optional<std::string> text = ListGetText(hwnd, index);
    if (!text) return -1;
    CopyToBuffer(*text, buffer);
    // The full length, even when the buffer took less: a 10-character entry with a buffer of 4
    // copies 3 and answers 10.
    return static_cast<int>(text->size());
}

int ListBoxControl::GetSelectionText(std::span<char> buffer) const {
    const int index = GetSelection();
    if (index >= 0) GetItemText(index, buffer);
    return index;
}

// --- buttons ---------------------------------------------------------------------

int ButtonControl::IsChecked() const { return hwnd && ButtonGetCheck(hwnd) == BST_CHECKED ? 1 : 0; }

void ButtonControl::SetCheck(int state) {
    if (hwnd) ButtonSetCheck(hwnd, state);
}

// --- progress bars ----------------------------------------------------------------

void ProgressControl::SetRange(std::uint16_t minimum, std::uint16_t maximum) {
    if (hwnd) ProgressSetRange(hwnd, minimum, maximum);
}

void ProgressControl::SetPos(int position) {
    if (hwnd) ProgressSetPos(hwnd, position);
}

void ProgressControl::SetStep(int step) {
    if (hwnd) ProgressSetStep(hwnd, step);
}

void ProgressControl::StepIt() {
    if (hwnd) ProgressStepIt(hwnd);
}

// --- list views -------------------------------------------------------------------

LResult ListViewControl::OnNotify(const NotifyHeader& notification) {
    if (notification.code == LVN_ITEMCHANGED) {
        // The cast holds only for this code, whose header is the start of a ListViewNotify.
        const auto& change = reinterpret_cast<const ListViewNotify&>(notification);
        // Losing the focus arrives without the flag in newState, so focusedItem keeps the last
        // item that had it.
        if (change.newState & LVIS_FOCUSED) focusedItem = change.item;
    }
    return 0;
}

void ListViewControl::Fill() { DeleteAllItems(); }

void ListViewControl::DeleteAllItems() {
    if (hwnd) ListViewDeleteAllItems(hwnd);
}

int ListViewControl::InsertItem(std::string_view text, LParam data) {
    // Indexes count from 0, so the current count is the place after the last item: with 3 items
    // the new one goes in at 3.
    return hwnd ? ListViewInsertItem(hwnd, ListViewGetItemCount(hwnd), text, data) : -1;
}

int ListViewControl::FindSelected(int start) const {
    return hwnd ? ListViewGetNextItem(hwnd, start, LVNI_SELECTED) : -1;
}

LParam ListViewControl::GetItemData(int index) const { return hwnd ? ListViewGetItemData(hwnd, index) : 0; }

LParam ListViewControl::GetSelectedData() const {
    const int index = FindSelected(-1);
    return index >= 0 ? GetItemData(index) : 0;
}

}  // namespace kq
