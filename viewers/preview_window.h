#pragma once
// The page preview: one page of a DC6 file at a time, assembled and
// unscaled, in a window whose client area is 640 x 480, centred on the
// desktop. Page Up and Page Down turn the pages; the title says which page
// of how many is shown. It draws with the current palette and the plain
// indexes of the page (no zoom, pan or colour map).
#include <memory>
#include <string_view>

#include "sprites/dc6_file.h"
#include "ui/dialog_window.h"

namespace kq {

struct PaletteChoice;

// The template it is built from, shared with the file list's filter dialog;
// its controls stay hidden, so the window shows only what it paints.
inline constexpr int PreviewTemplate = 129;
// Template 129 with a sizing border: the one the window is made from.
inline constexpr int ResizablePreviewTemplate = 1290;
inline constexpr int PreviewClientWidth = 640;
inline constexpr int PreviewClientHeight = 480;

class PreviewWindow : public DialogWindow {
public:
    // Loads its own Dc6File from the game path (local folder first when
    // "Use Local Files" is on, then any archive). It draws with the colours
    // of the palette chooser's state given (the DC6 viewer's), grey without.
    PreviewWindow(const char* title, std::string_view gamePath, const PaletteChoice* colors = nullptr);
    ~PreviewWindow() override;

    void OnInitDialog() override;
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override;
    LResult DialogProc(std::uint32_t message, WParam wParam, LParam lParam) override;

    std::unique_ptr<Dc6File> dc6;
    int page = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    const PaletteChoice* paletteChoice = nullptr;

private:
    void UpdateTitle();
};

}  // namespace kq
