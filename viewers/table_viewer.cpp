/*
 * Shows a parsed table as a grid that can be sorted, searched and edited. `document` holds the
 * data, while `order` maps display places to file rows and `widths` holds the column sizes; both
 * are derived from it and must be rebuilt when a change affects them. Clicks and commands change
 * the document or the choice, then ask for a repaint, and Paint draws the current page from
 * `order`. The chosen cell is kept as a file row, not a display place, so sorting does not move
 * the choice to other data.
 */
#include "viewers/table_viewer.h"

#include <algorithm>
#include <numeric>

#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window_manager.h"
#include "ui/dialog_window.h"
#include "viewers/format_text.h"

namespace kq {

namespace {

// Used both to size columns and to clip their text, so the two agree whatever the font really
// measures.
constexpr int CharWidth = 7;  // about the dialog font's average, for column widths
constexpr int MinimumWidth = 24;
constexpr int MaximumWidth = 320;
// Rows past this do not widen a column; longer text there is clipped when drawn.
constexpr std::size_t MeasuredRows = 4000;  // enough to size columns, quick for any table
constexpr ColorRef HeaderPaper = 0x00E0E0E0;
constexpr ColorRef ChosenPaper = 0x00FFE0C0;
constexpr ColorRef GridLine = 0x00C8C8C8;

}  // namespace

TableViewer::TableViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                         int fileSize_, TableDocument document_)
    : DocumentViewer(mainWindow_, filePath_, fileBytes_, fileSize_), document(std::move(document_)) {
    // The order and widths come first because painting and clicks index by them; Choose runs last,
    // when the cell edit it fills exists.
    ResetOrder();
    MeasureColumns();
    if (mainWindow && mainWindow->hwnd) {
        const Hwnd main = mainWindow->hwnd;
        const std::uint32_t button = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
        const std::uint32_t edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        // In the right-hand pane, which a table leaves empty.
        CreateWindowEx(0, EditClass, "", edit, 340, 30, 200, 20, main, 0, TableCellEditId);
        CreateWindowEx(0, ButtonClass, "Set", button, 546, 30, 50, 20, main, 0, TableSetButtonId);
        CreateWindowEx(0, EditClass, "", edit, 340, 58, 200, 20, main, 0, TableFindEditId);
        CreateWindowEx(0, ButtonClass, "Find", button, 546, 58, 50, 20, main, 0, TableFindButtonId);
        CreateWindowEx(0, ButtonClass, "Add Row", button, 340, 86, 70, 20, main, 0, TableAddRowButtonId);
        CreateWindowEx(0, ButtonClass, "Copy Row", button, 416, 86, 70, 20, main, 0, TableCopyRowButtonId);
        CreateWindowEx(0, ButtonClass, "Delete Row", button, 492, 86, 80, 20, main, 0, TableDeleteRowButtonId);
    }
    Choose(1, 0);
}

TableViewer::~TableViewer() {
    for (int id : {TableCellEditId, TableSetButtonId, TableFindEditId, TableFindButtonId, TableAddRowButtonId,
                   TableCopyRowButtonId, TableDeleteRowButtonId})
        if (const Hwnd control = MainControl(id)) DestroyWindow(control);
}

// Must run after each change in the number of rows, or `order` would name rows that are gone or
// miss new ones. The header, row 0, is left out: a file of three rows in file order gives {1, 2}.
void TableViewer::ResetOrder() {
    if (sortColumn) {
        order = document.SortedRows(*sortColumn, descending);
    } else {
        // Without the test an empty document would wrap 0 - 1 to a huge size.
        order.resize(document.RowCount() > 0 ? document.RowCount() - 1 : 0);
        std::iota(order.begin(), order.end(), std::size_t{1});
    }
}

void TableViewer::MeasureColumns() {
    widths.assign(document.ColumnCount(), MinimumWidth);
    const std::size_t rows = std::min(document.RowCount(), MeasuredRows);
    // The width so far is the clamp's lower bound, so a column only grows, up to MaximumWidth. A
    // header of 10 characters asks for (10 + 2) * 7 + 8 = 92 pixels; a data cell of 10 asks for 78
    // and leaves it at 92.
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < document.CellCount(r); ++c)
            // A header has room for the sort mark too.
            widths[c] = std::clamp(static_cast<int>(document.Cell(r, c).size() + (r == 0 ? 2 : 0)) * CharWidth + 8,
                                   widths[c], MaximumWidth);
}

// At least 1 even without columns, which also keeps the clamp range in SetDirection valid.
int TableViewer::GetDirectionCount() { return static_cast<int>(std::max<std::size_t>(1, document.ColumnCount())); }

void TableViewer::SetDirection(int direction, int) {
    firstColumn = static_cast<std::size_t>(std::clamp(direction, 0, GetDirectionCount() - 1));
    Repaint();
}

void TableViewer::Repaint() {
    if (mainWindow && mainWindow->hwnd) InvalidateRect(mainWindow->hwnd, nullptr, false);
}

void TableViewer::SortBy(std::size_t column) {
    if (column >= document.ColumnCount()) return;
    // Compared before sortColumn is overwritten: the same column again flips the direction,
    // another one starts ascending.
    descending = sortColumn == column ? !descending : false;
    sortColumn = column;
    ResetOrder();
    Repaint();
}

void TableViewer::Choose(std::size_t row, std::size_t column) {
    // The header and rows past the end are refused, and the earlier choice stands.
    if (row == 0 || row >= document.RowCount()) return;
    chosenRow = row;
    chosenColumn = column;
    if (const Hwnd cell = MainControl(TableCellEditId)) SetWindowText(cell, std::string(document.Cell(row, column)));
    Repaint();
}

void TableViewer::SetChosenCell() {
    // The chosen row can be out of range when the table has no data rows, so it is checked before
    // writing.
    if (chosenRow == 0 || chosenRow >= document.RowCount()) return;
    document.SetCell(chosenRow, chosenColumn, GetWindowText(MainControl(TableCellEditId)));
    // The new text may be wider than its column. The order is not rebuilt, so the row stays in
    // place until the next sort or row change.
    MeasureColumns();
    Repaint();
}

bool TableViewer::FindNextCell(std::string_view text) {
    // Searches on copies, so a search without a hit leaves the choice as it was.
    std::size_t row = chosenRow, column = chosenColumn;
    if (!document.FindNext(text, row, column)) return false;
    if (row == 0) {  // a header cell: go on to the data rows
        if (!document.FindNext(text, row, column) || row == 0) return false;
    }
    Choose(row, column);
    // The search answers a file row but ShowLine takes a display place: with the order {3, 1, 2},
    // file row 1 is at place 1.
    const auto place = std::find(order.begin(), order.end(), row) - order.begin();
    ShowLine(static_cast<std::size_t>(place));
    return true;
}

// Walks the columns as Paint does, from firstColumn at the preview's left edge, so a click meets
// the column drawn there. A column owns its left pixel but not the next one's: with widths 50 and
// 80, x = 50 from the edge is in the second. Right of the last column there is none.
std::optional<std::size_t> TableViewer::ColumnAtX(int x) {
    Rect r;
    GetPreviewRect(r);
    int left = r.left;
    for (std::size_t c = firstColumn; c < widths.size() && left <= r.right; ++c) {
        if (x >= left && x < left + widths[c]) return c;
        left += widths[c];
    }
    return std::nullopt;
}

bool TableViewer::OnPreviewClick(Point point) {
    Rect r;
    GetPreviewRect(r);
    const auto column = ColumnAtX(point.x);
    if (!column) return true;
    const int line = (point.y - r.top) / DocumentLineHeight;
    if (line <= 0) {
        SortBy(*column);
        return true;
    }
    const std::size_t place =
        static_cast<std::size_t>(PageShown()) * static_cast<std::size_t>(LinesPerPage()) + static_cast<std::size_t>(line - 1);
    if (place < order.size()) Choose(order[place], *column);
    return true;
}

std::optional<std::vector<std::uint8_t>> TableViewer::EditedBytes() { return document.Bytes(); }

void TableViewer::OnCommand(WParam wParam, LParam lParam) {
    const int id = LoWord(wParam);
    switch (id) {
        case TableSetButtonId: return SetChosenCell();
        case FindInFileCommand: SetFocus(MainControl(TableFindEditId)); return;
        case TableFindButtonId: {
            const std::string text = GetWindowText(MainControl(TableFindEditId));
            // An empty search box does nothing, without a message.
            if (!text.empty() && !FindNextCell(text))
                ShowMessage("\"" + text + "\" is in no cell of " + filePath + ".", "Find", MessageIcon::Information);
            return;
        }
        case TableAddRowButtonId:
        case TableCopyRowButtonId:
            if (id == TableAddRowButtonId) document.InsertRow(chosenRow + 1);
            else document.CopyRow(chosenRow, chosenRow + 1);
            // The order is rebuilt before the frame list is refilled, since LineCount, which the
            // pages rest on, is the size of `order`. The new row goes directly below the chosen
            // one in the file; under a sort it may show elsewhere.
            ResetOrder();
            Choose(chosenRow + 1, chosenColumn);
            if (mainWindow) Viewer::FillFrameListKeepingSelection();
            return;
        case TableDeleteRowButtonId:
            if (chosenRow == 0 || chosenRow >= document.RowCount()) return;
            document.DeleteRow(chosenRow);
            ResetOrder();
            // After the last row is deleted the choice moves up: of 10 rows, deleting row 9 leaves
            // 9, and min(9, 8) chooses row 8.
            Choose(std::min(chosenRow, document.RowCount() - 1), chosenColumn);
            if (mainWindow) Viewer::FillFrameListKeepingSelection();
            // Needed when the only data row was deleted: Choose is then given row 0 and returns
            // without repainting.
            Repaint();
            return;
        default: return Viewer::OnCommand(wParam, lParam);
    }
}

void TableViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    DrawTabbedLine(dc, 20, 10, FormatText("Rows:\t\t%zu", document.RowCount() > 0 ? document.RowCount() - 1 : 0));
    DrawTabbedLine(dc, 20, 26, FormatText("Columns:\t%zu", document.ColumnCount()));
    DrawTabbedLine(dc, 20, 42,
                   "Sorted by:\t" + (sortColumn ? std::string(document.Cell(0, *sortColumn)) + (descending ? " (down)" : " (up)")
                                                : std::string("file order")));
    DrawTabbedLine(dc, 20, 58, FormatText("Cell:\trow %zu, column %zu", chosenRow, chosenColumn));
    DrawTabbedLine(dc, 20, 74, std::string("Changed:\t") + (document.Changed() ? "yes" : "no"));

    Rect r;
    GetPreviewRect(r);
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return;
    dc.FillRect(r, DocumentPaper);
    // The background mode and text colour are kept here and put back at the end, so the caller's
    // drawing is not affected.
    const int mode = dc.SetBkMode(BkTransparent);
    const ColorRef ink = dc.SetTextColor(DocumentInk);
    const auto perPage = static_cast<std::size_t>(LinesPerPage());
    const std::size_t first = static_cast<std::size_t>(PageShown()) * perPage;
    dc.FillRect({r.left, r.top, r.right, r.top + DocumentLineHeight - 1}, HeaderPaper);
    int left = r.left;
    for (std::size_t c = firstColumn; c < widths.size() && left <= r.right; ++c) {
        // The last column is cut at the preview's edge, which also lowers the number of characters
        // that fit.
        const int right = std::min(r.right, left + widths[c] - 1);
        // Step 0 is the header on every page, steps 1 to perPage are the page's rows.
        for (std::size_t i = 0; i <= perPage; ++i) {
            // On the first page this wraps around for the header step; the value is used only when
            // i > 0.
            const std::size_t place = first + i - 1;
            if (i > 0 && place >= order.size()) break;
            const std::size_t row = i == 0 ? 0 : order[place];
            const int top = r.top + static_cast<int>(i) * DocumentLineHeight;
            // A row that would not fit whole above the bottom edge is left out.
            if (top + DocumentLineHeight - 1 > r.bottom) break;
            if (i > 0 && row == chosenRow && c == chosenColumn)
                dc.FillRect({left, top, right, top + DocumentLineHeight - 1}, ChosenPaper);
            std::string text(document.Cell(row, c));
            // Added before clipping; the two extra characters MeasureColumns allows a header hold
            // it. A column of 92 pixels fits (91 - 4) / 7 = 12 characters, a header of 10 and its
            // mark.
            if (i == 0 && sortColumn == c) text += descending ? " v" : " ^";
            // Clipped to its column: as many characters as fit.
            const std::size_t fit = static_cast<std::size_t>(std::max(0, (right - left - 4) / CharWidth));
            if (text.size() > fit) text.resize(fit);
            dc.TextOut(left + 2, top + 1, text);
        }
        // Drawn after the column's cells, as the chosen cell's colour reaches the same last pixel
        // and would cover it.
        dc.FillRect({right, r.top, right, r.bottom}, GridLine);
        left += widths[c];
    }
    dc.SetTextColor(ink);
    dc.SetBkMode(mode);
}

}  // namespace kq
