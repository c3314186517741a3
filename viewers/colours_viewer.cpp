/*
 * Decodes up to 256 palette entries from the file's bytes once, in the constructor, and paints
 * from that array afterwards. A frame change stores nothing here: it only invalidates the main
 * window, and the paint that follows asks PageShown for the index whose colour it describes. The
 * text is drawn first and the grid second, so a preview area too small for the grid still leaves
 * the text.
 */
#include "viewers/colours_viewer.h"

#include <algorithm>

#include "platform/fault_text.h"
#include "platform/message_box.h"
#include "platform/window_manager.h"
#include "ui/dialog_window.h"
#include "viewers/format_text.h"

namespace kq {

namespace {

constexpr int LabelWidth = 28;
constexpr int LabelHeight = 16;

}  // namespace

ColoursViewer::ColoursViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                             int fileSize_)
    : DocumentViewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    // A null pointer or a size of zero or less counts as an empty file, which holds no colours and
    // ends in the message below.
    const std::size_t size = fileBytes && fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0;
    // The layout is judged by size alone: 768 bytes give 768 / 3 = 256 colours and 1024 give 1024
    // / 4 = 256. The cap at 256 keeps a longer file from overrunning the array.
    const std::size_t stride = size >= 1024 ? 4 : 3;
    held = static_cast<int>(std::min<std::size_t>(256, size / stride));
    for (int i = 0; i < held; ++i) {
        const std::uint8_t* p = fileBytes + stride * static_cast<std::size_t>(i);
        // The bytes 10 20 30 (hex) become 0x302010, blue in the lowest byte.
        colours[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    if (held < 256)
        ShowMessage(DescribeFault({FaultKind::Damaged, "palette", filePath,
                                   FaultDetail("it holds %d of its 256 colours", held)}),
                    "Error", MessageIcon::Error);
}

void ColoursViewer::SetFrame(int) {
    if (mainWindow && mainWindow->hwnd) InvalidateRect(mainWindow->hwnd, nullptr, false);
}

void ColoursViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    const int chosen = PageShown();
    const std::uint32_t c = colours[static_cast<std::size_t>(chosen)];
    DrawTabbedLine(dc, 20, 10, FormatText("Colours:\t%d", held));
    DrawTabbedLine(dc, 20, 26, FormatText("Index:\t%d", chosen));
    DrawTabbedLine(dc, 20, 42, FormatText("Red:\t%u", c >> 16 & 0xFF));
    DrawTabbedLine(dc, 20, 58, FormatText("Green:\t%u", c >> 8 & 0xFF));
    DrawTabbedLine(dc, 20, 74, FormatText("Blue:\t%u", c & 0xFF));

    Rect r;
    GetPreviewRect(r);
    // At 64 by 64 the cell size below is min(36 / 16, 48 / 16) = 2; the limit keeps it from
    // reaching zero or less.
    if (RectWidth(r) < 64 || RectHeight(r) < 64) return;
    dc.FillRect(r, DocumentPaper);
    // Column numbers above, the index of each row's first colour beside it.
    const int cell = std::min((RectWidth(r) - LabelWidth) / 16, (RectHeight(r) - LabelHeight) / 16);
    const int left = r.left + LabelWidth, top = r.top + LabelHeight;
    const int mode = dc.SetBkMode(BkTransparent);
    const ColorRef ink = dc.SetTextColor(DocumentInk);
    for (int i = 0; i < 16; ++i) {
        dc.TextOut(left + i * cell + 1, r.top + 1, FormatText("%d", i));
        dc.TextOut(r.left + 2, top + i * cell + 1, FormatText("%d", i * 16));
    }
    for (int i = 0; i < 256; ++i) {
        // Index 37 lands in column 5 of row 2.
        const int x = left + (i % 16) * cell, y = top + (i / 16) * cell;
        dc.FillRect({x, y, x + cell - 2, y + cell - 2}, PixelToColorRef(colours[static_cast<std::size_t>(i)]));
        if (i == chosen) dc.FillRect({x - 1, y + cell - 1, x + cell - 1, y + cell - 1}, 0x000000FF);
    }
    dc.SetTextColor(ink);
    dc.SetBkMode(mode);
}

}  // namespace kq
