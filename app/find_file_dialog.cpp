/*
 * Searches the name index for the typed text, lists the matches with their sources and leaves the
 * picked one in chosen. Search fills results and the list in the same order, so a row number is
 * also an index into results, and Open relies on that. The searched text is kept with the results
 * so that DialogProc can tell whether Enter asks for a new search or opens a row.
 */
#include "app/find_file_dialog.h"

#include "platform/resources.h"
#include "platform/window_manager.h"
#include "viewers/format_text.h"

namespace kq {

namespace {

// More than a list can show usefully; the count says how many there were.
constexpr std::size_t ShownResults = 5000;

}  // namespace

void RegisterFindFileResources() {
    DialogTemplate d;
    d.id = FindFileTemplate;
    d.caption = "Find File";
    d.width = 300;
    d.height = 200;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // A margin of 7 units runs round the controls: the Find button ends at 243 + 50 = 293 of 300,
    // the lower buttons at 179 + 14 = 193 of 200.
    d.controls = {
        {-1, StaticClass, "Name, part of a name, or a pattern with * and ?:", 7, 7, 220, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
        {FindPatternEditId, EditClass, "", 7, 18, 226, 12,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {FindButtonId, ButtonClass, "Find", 243, 17, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {FindResultsId, ListBoxClass, "", 7, 36, 286, 130,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS},
        {FindCountId, StaticClass, "", 7, 172, 170, 8, WS_CHILD | WS_VISIBLE | SS_LEFT},
        {IDOK, ButtonClass, "Open", 187, 179, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, ButtonClass, "Close", 243, 179, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    RegisterDialogTemplate(d);
}

// The index is held by reference, so it must outlive the dialog.
FindFileDialog::FindFileDialog(Window* parent_, const NameIndex& index_)
    : DialogWindow(parent_, FindFileTemplate, "Find File"), index(index_) {}

void FindFileDialog::OnInitDialog() {
    // Search joins name and source with a tab; this stop, with LBS_USETABSTOPS in the template,
    // lines the sources up in a second column.
    ListSetTabStops(GetDlgItem(hwnd, FindResultsId), {200});
    SetWindowText(GetDlgItem(hwnd, FindCountId), FormatText("%zu names in %zu sources", index.Size(), index.Sources().size()));
    SetFocus(GetDlgItem(hwnd, FindPatternEditId));
}

void FindFileDialog::Search() {
    searched = GetWindowText(GetDlgItem(hwnd, FindPatternEditId));
    results = index.Search(searched);
    const Hwnd list = GetDlgItem(hwnd, FindResultsId);
    ListResetContent(list);
    std::vector<std::string> lines;
    // Only the rows are capped: 7200 matches fill 5000 rows, and the count reads "7200 files
    // found, the first 5000 shown".
    for (std::size_t i = 0; i < results.size() && i < ShownResults; ++i)
        lines.push_back(std::string(results[i].name) + "\t" + index.Sources()[results[i].source]);
    ListAddStrings(list, std::move(lines));
    // With the first row selected, a second Enter on the same text opens that match.
    if (!results.empty()) ListSetCurSel(list, 0);
    std::string count = results.empty() ? "No file name matches " + searched
                                        : FormatText("%zu files found", results.size());
    if (results.size() > ShownResults) count += FormatText(", the first %zu shown", ShownResults);
    SetWindowText(GetDlgItem(hwnd, FindCountId), count);
}

// Rows match results only while the list stays unsorted, so the template must not gain LBS_SORT.
// With no row selected the dialog stays open.
bool FindFileDialog::Open() {
    const int at = ListGetCurSel(GetDlgItem(hwnd, FindResultsId));
    if (at < 0 || static_cast<std::size_t>(at) >= results.size()) return false;
    chosen = FoundFile{std::string(results[static_cast<std::size_t>(at)].name), results[static_cast<std::size_t>(at)].source};
    EndDialog(hwnd, DialogEndOk);
    return true;
}

LResult FindFileDialog::DialogProc(std::uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_COMMAND) {
        const int id = LoWord(wParam);
        const unsigned code = HiWord(wParam);
        if (id == FindButtonId) {
            Search();
            return 0;
        }
        if (id == FindResultsId && code == LBN_DBLCLK) {
            Open();
            return 0;
        }
        // The Open button shares this id, so pressing it after editing the text searches instead
        // of opening the selected row.
        if (id == IDOK) {
            // Enter on a new text searches it; on the results it was for, opens.
            if (GetWindowText(GetDlgItem(hwnd, FindPatternEditId)) != searched || results.empty()) Search();
            else Open();
            return 0;
        }
    }
    return DialogWindow::DialogProc(message, wParam, lParam);
}

}  // namespace kq
