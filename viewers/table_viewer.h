#pragma once
// A tab-separated game table as a grid in the preview: the header row
// fixed at the top, columns as wide as their text, a page of rows per frame
// and the first column shown chosen by the direction list. A click on a
// header sorts by that column (numbers as numbers), a second click
// reverses; a click on a cell chooses it for the cell line, where "Set"
// (or Enter) writes it. "Find" goes to the next cell holding a text; rows
// can be added, copied and deleted. "Save to Local File" writes the table as
// edited, every byte the user did not change as it was.
#include <optional>
#include <string>
#include <vector>

#include "archive/table_document.h"
#include "viewers/document_viewer.h"

namespace kq {

inline constexpr int TableCellEditId = 40941;
inline constexpr int TableSetButtonId = 40942;
inline constexpr int TableFindEditId = 40943;
inline constexpr int TableFindButtonId = 40944;
inline constexpr int TableAddRowButtonId = 40945;
inline constexpr int TableCopyRowButtonId = 40946;
inline constexpr int TableDeleteRowButtonId = 40947;

class TableViewer : public DocumentViewer {
public:
    // The document is parsed by the caller (navigation tells tables from
    // plain text by it).
    TableViewer(DialogWindow* mainWindow, std::string_view filePath, const std::uint8_t* fileBytes, int fileSize,
                TableDocument document);
    ~TableViewer() override;

    // Columns, so the direction list picks the first column shown.
    int GetDirectionCount() override;
    void SetDirection(int direction, int reload) override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    void OnCommand(WParam wParam, LParam lParam) override;
    bool OnPreviewClick(Point point) override;
    std::optional<std::vector<std::uint8_t>> EditedBytes() override;

    // The file's row shown at display place `place` (0 = first data row).
    std::size_t RowAt(std::size_t place) const { return order[place]; }
    void SortBy(std::size_t column);
    void Choose(std::size_t row, std::size_t column);
    // Writes the cell line's text into the chosen cell.
    void SetChosenCell();
    bool FindNextCell(std::string_view text);

    TableDocument document;
    std::vector<std::size_t> order;  // file rows in display order, the header left out
    std::vector<int> widths;         // pixels per column
    std::optional<std::size_t> sortColumn;
    bool descending = false;
    std::size_t firstColumn = 0;
    std::size_t chosenRow = 1, chosenColumn = 0;

protected:
    std::size_t LineCount() const override { return order.size(); }
    std::string LineText(std::size_t) const override { return {}; }

private:
    void ResetOrder();
    void MeasureColumns();
    // The column whose cell spans x in the preview, from firstColumn.
    std::optional<std::size_t> ColumnAtX(int x);
    void Repaint();
};

}  // namespace kq
