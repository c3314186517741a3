/*
 * Splits a document into pages as tall as the preview and paints the page selected in the frame
 * list. Derived viewers supply LineCount and LineText. The page size is worked out anew from the
 * preview rectangle on each call, so page count, shown page and painted lines follow a resized
 * window. Changing the page only invalidates the preview; PaintLines reads the selection back from
 * the list when it draws.
 */
#include "viewers/document_viewer.h"

#include <algorithm>

#include "platform/window_manager.h"
#include "ui/dialog_window.h"
#include "viewers/view_state.h"

namespace kq {

DocumentViewer::DocumentViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                               int fileSize_)
    : Viewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    if (mainWindow && mainWindow->hwnd)
        EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
}

DocumentViewer::~DocumentViewer() = default;

int DocumentViewer::LinesPerPage() {
    Rect r;
    GetPreviewRect(r);
    // A preview 200 pixels high gives 200 / 16 - 1 = 11 lines. The minimum of 1 matters because
    // GetFrameCount and ShowLine divide by this.
    return std::max(1, RectHeight(r) / DocumentLineHeight - 1);
}

int DocumentViewer::GetFrameCount() {
    const auto perPage = static_cast<std::size_t>(LinesPerPage());
    // Rounds up so a partly filled last page counts: 23 lines at 11 per page give (23 + 10) / 11 =
    // 3.
    return static_cast<int>(std::max<std::size_t>(1, (LineCount() + perPage - 1) / perPage));
}

int DocumentViewer::PageShown() {
    const int page = ListGetCurSel(MainControl(FrameListId));
    // A taller preview can leave the selection past the last page, which then counts as page 0.
    return page < 0 || page >= GetFrameCount() ? 0 : page;
}

void DocumentViewer::SetFrame(int) { RepaintPreview(); }

void DocumentViewer::ShowLine(std::size_t line) {
    const int page = static_cast<int>(line / static_cast<std::size_t>(LinesPerPage()));
    if (const Hwnd frames = MainControl(FrameListId)) ListSetCurSel(frames, page);
    RepaintPreview();
}

void DocumentViewer::RepaintPreview() {
    if (!mainWindow || !mainWindow->hwnd) return;
    Rect r;
    GetPreviewRect(r);
    InvalidateRect(mainWindow->hwnd, &r, false);
}

namespace {

// The longest start of `text` that fits `width` pixels: a line is cut at the
// preview's edge instead of running over the window beside it.
std::string_view FittedText(const DeviceContext& dc, std::string_view text, int width) {
    if (dc.GetTextExtent(text).width <= width) return text;
    std::size_t fits = 0, over = text.size();
    // Binary search: `fits` stays a length that fits (0 to begin with) and `over` one that does
    // not, so the result is empty when not even one character fits.
    while (over - fits > 1) {
        const std::size_t mid = fits + (over - fits) / 2;
        if (dc.GetTextExtent(text.substr(0, mid)).width <= width) fits = mid;
        else over = mid;
    }
    return text.substr(0, fits);
}

}  // namespace

void DocumentViewer::PaintLines(DeviceContext& dc) {
    Rect r;
    GetPreviewRect(r);
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return;
    dc.FillRect(r, DocumentPaper);
    const ColorRef ink = dc.SetTextColor(DocumentInk);
    const int mode = dc.SetBkMode(BkTransparent);
    const auto perPage = static_cast<std::size_t>(LinesPerPage());
    const std::size_t first = static_cast<std::size_t>(PageShown()) * perPage;
    // Leaves 4 pixels free on both sides, matching the r.left + 4 below.
    const int width = RectWidth(r) - 8;
    for (std::size_t i = 0; i < perPage && first + i < LineCount(); ++i) {
        const std::string line = LineText(first + i);
        dc.TextOut(r.left + 4, r.top + 2 + static_cast<int>(i) * DocumentLineHeight, FittedText(dc, line, width));
    }
    dc.SetBkMode(mode);
    dc.SetTextColor(ink);
}

}  // namespace kq
