#include "viewers/preview_window.h"

#include <cstdint>

#include "platform/resources.h"
#include "platform/window_manager.h"
#include "sprites/palette_choice.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "sprites/palette.h"
#include "ui/fault_box.h"
#include "viewers/format_text.h"
#include "gamefiles/locator_file_source.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

// The page preview is template 129 as the main window registers it (the
// filter dialog's, its controls hidden), or an empty one where it has not,
// as when a viewer is used on its own; made resizable, so that a page larger
// than the first 640 x 480 can be seen whole. It is kept under an id of its
// own, as the filter dialog stays fixed.
void EnsureTemplate() {
    if (FindDialogTemplate(ResizablePreviewTemplate)) return;
    DialogTemplate resizable;
    if (const DialogTemplate* shared = FindDialogTemplate(PreviewTemplate)) {
        resizable = *shared;
    } else {
        resizable.caption = "Preview";
        resizable.width = 155;
        resizable.height = 54;
        resizable.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    }
    resizable.id = ResizablePreviewTemplate;
    resizable.style = (resizable.style & ~DS_MODALFRAME) | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX;
    RegisterDialogTemplate(resizable);
}

}  // namespace

PreviewWindow::PreviewWindow(const char* title_, std::string_view gamePath, const PaletteChoice* colors)
    : DialogWindow(nullptr, ResizablePreviewTemplate, title_),
      dc6(new Dc6File(LocatorFileSource(), gamePath)),
      paletteChoice(colors) {
    EnsureTemplate();
    if (const auto problem = dc6->FileFault()) ShowFault(*problem);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::OnInitDialog() {
    const Rect outer = GetWindowRect(hwnd);
    const Rect client = GetClientRect(hwnd);
    const Rect desktop = GetWorkArea();
    // The work area is inclusive: its centre is half its size in.
    const int left = desktop.left + ((desktop.right + 1 - desktop.left) >> 1) - PreviewClientWidth / 2;
    // For a work area 1040 high from 0, top is 520 - 240 = 280. Half the client's height is taken
    // off, not half the window's, so the frame is not counted in the centring.
    const int top = desktop.top + ((desktop.bottom + 1 - desktop.top) >> 1) - PreviewClientHeight / 2;
    // The difference between window and client size is the frame, added here so that 640 x 480 is
    // left inside.
    MoveWindow(hwnd, left, top, RectWidth(outer) - RectWidth(client) + PreviewClientWidth,
               RectHeight(outer) - RectHeight(client) + PreviewClientHeight, true);
    clientWidth = PreviewClientWidth;
    clientHeight = PreviewClientHeight;
    UpdateTitle();
}

void PreviewWindow::UpdateTitle() {
    SetWindowText(hwnd, FormatText("Preview - Page %d of %d", page + 1, dc6 ? dc6->GetPageCount() : 0));
}

void PreviewWindow::Paint(DeviceContext& dc, bool, const Rect&) {
    const Rect client = GetClientRect(hwnd);
    const DrawingColors colors = paletteChoice ? ColorsOf(*paletteChoice) : DrawingColors{};
    const LogicalPalette* previous = nullptr;
    if (colors.palette) {
        previous = dc.SelectPalette(&colors.palette->Handle());
        dc.RealizePalette();
    }
    {
        DibBitmap bitmap(dc, client.right - client.left + 1, client.bottom - client.top + 1, 8);
        ShowFaultOf(bitmap.Problem());
        if (bitmap.Valid()) {
            bitmap.Fill(static_cast<std::uint32_t>(colors.background));
            if (dc6) BlitDc6Page(*dc6, bitmap, page, colors.entries);
            // Unscaled: the bitmap is as large as the client area.
            bitmap.StretchTo(dc, Rect{0, 0, bitmap.Width() - 1, bitmap.Height() - 1}, StretchMode);
        }
    }
    if (colors.palette) dc.SelectPalette(previous);
}

LResult PreviewWindow::DialogProc(std::uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_KEYDOWN) {
        const int before = page;
        const int pages = dc6 ? dc6->GetPageCount() : 0;
        // Both keys stop at the ends: with 3 pages, page runs from 0 to 2. Without pages the upper
        // limit is -1, so page stays 0; an unchanged page causes no repaint.
        if (wParam == VK_PRIOR && page > 0) --page;
        if (wParam == VK_NEXT && page < pages - 1) ++page;
        if (page != before) {
            UpdateTitle();
            InvalidateRect(hwnd, nullptr, false);
        }
    }
    return DialogWindow::DialogProc(message, wParam, lParam);
}

}  // namespace kq
