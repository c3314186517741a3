/*
 * Lists the strings of a table through the base class's pages and adds a search. The constructor
 * parses the file into `strings`, LineText formats one entry for a page, and the Find button
 * passes the typed text through FindFrom to ShowLine. `found` is both the place the next search
 * starts from and the number Paint shows. After a failed read `strings` stays empty, which gives a
 * list without lines and searches that find nothing.
 */
#include "viewers/string_table_viewer.h"

#include "platform/ascii_case.h"
#include "platform/fault_text.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window_manager.h"
#include "ui/dialog_window.h"
#include "viewers/format_text.h"

namespace kq {

StringTableViewer::StringTableViewer(DialogWindow* mainWindow_, std::string_view filePath_,
                                     const std::uint8_t* fileBytes_, int fileSize_)
    : DocumentViewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    // The size becomes 0 for null bytes or a size of zero or less, so a negative int cannot turn
    // into a huge length.
    auto read = ReadKeyedStrings(filePath, {fileBytes, fileBytes && fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0});
    if (read) strings = std::move(*read);
    else ShowMessage(DescribeFault(read.error()), "Error", MessageIcon::Error);
    if (mainWindow && mainWindow->hwnd) {
        CreateWindowEx(0, EditClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 340, 30, 200, 20,
                       mainWindow->hwnd, 0, StringFindEditId);
        CreateWindowEx(0, ButtonClass, "Find", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 546, 30, 50, 20,
                       mainWindow->hwnd, 0, StringFindButtonId);
    }
}

StringTableViewer::~StringTableViewer() {
    for (int id : {StringFindEditId, StringFindButtonId})
        if (const Hwnd control = MainControl(id)) DestroyWindow(control);
}

// `line` must be below strings.size(); it is not checked here.
std::string StringTableViewer::LineText(std::size_t line) const {
    const KeyedString& s = strings[line];
    return FormatText("%zu", line) + "   " + EscapeTableText(s.key) + "   " + EscapeTableText(s.text);
}

std::ptrdiff_t StringTableViewer::FindFrom(std::size_t from, std::string_view text) const {
    // The test for an empty table also keeps the modulo below from dividing by zero.
    if (text.empty() || strings.empty()) return -1;
    // Begins one past `from` and reaches `from` itself last, so repeated searches move on and a
    // lone match is still found again. With 5 strings and `from` 3 the order is 4, 0, 1, 2, 3.
    for (std::size_t step = 1; step <= strings.size(); ++step) {
        const std::size_t i = (from + step) % strings.size();
        if (ContainsNoCase(strings[i].key, text) || ContainsNoCase(strings[i].text, text)) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

void StringTableViewer::OnCommand(WParam wParam, LParam lParam) {
    if (LoWord(wParam) == FindInFileCommand) {
        SetFocus(MainControl(StringFindEditId));
        return;
    }
    if (LoWord(wParam) != StringFindButtonId) return Viewer::OnCommand(wParam, lParam);
    const std::string text = GetWindowText(MainControl(StringFindEditId));
    // `found` starts at 0, so the very first search looks at string 1 first and at string 0 last.
    const std::ptrdiff_t at = FindFrom(found, text);
    if (at < 0) {
        ShowMessage("\"" + text + "\" is in no key or text of " + filePath + ".", "Find", MessageIcon::Information);
        return;
    }
    // Moved only on a hit; a failed search keeps its starting place.
    found = static_cast<std::size_t>(at);
    ShowLine(found);
    if (mainWindow) InvalidateRect(mainWindow->hwnd, nullptr, false);
}

void StringTableViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    DrawTabbedLine(dc, 20, 10, FormatText("Strings:\t%zu", strings.size()));
    DrawTabbedLine(dc, 20, 26, FormatText("Found:\t%zu", found));
    PaintLines(dc);
}

}  // namespace kq
