#pragma once
// What the viewer tests share: a small stand-in for the main window (the
// controls and the menu item viewers use, painting through the viewer as the
// main window does), the view state put back after each test, a palette whose
// colours tell the indexes apart, and DC6 fixtures drawn as rows of
// characters: '.' is index 0 (transparent), 'a'..'z' are indexes 1..26.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/headless/headless_windows.h"
#include "platform/window_manager.h"
#include "sprites/color_maps.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"
#include "sprites/palette_choice.h"
#include "sprites/palette_files.h"
#include "ui/dialog_window.h"
#include "viewers/view_state.h"
#include "viewers/viewer.h"

namespace kq::test {

inline constexpr int HostTemplate = 7638;
inline constexpr int HostMenu = 7102;

// The preview frame 1071 at 6, 93, 204, 159 dialog units is 9, 151, 306 x 258
// pixels; the preview area lies one pixel inside it.
inline constexpr Rect HostPreview{10, 152, 313, 407};

inline void RegisterHostResources() {
    DialogTemplate d;
    d.id = HostTemplate;
    d.caption = "Host";
    d.width = 415;
    d.height = 342;
    d.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    d.menuId = HostMenu;
    auto add = [&](int id, const char* cls, int x, int y, int w, int h, std::uint32_t style) {
        d.controls.push_back({id, cls, "", x, y, w, h, WS_CHILD | WS_VISIBLE | style, 0});
    };
    add(DirectionListId, ComboBoxClass, 170, 20, 40, 75, CBS_DROPDOWN);
    add(FrameListId, ComboBoxClass, 170, 55, 40, 65, CBS_DROPDOWN);
    add(PreviewButtonId, ButtonClass, 170, 80, 40, 11, BS_PUSHBUTTON | WS_DISABLED);
    add(DetailListId, ListBoxClass, 215, 218, 195, 57, LBS_NOTIFY | LBS_USETABSTOPS);
    add(PreviewFrameId, StaticClass, 6, 93, 204, 159, SS_BLACKFRAME);
    // The file list's names, hidden.
    d.controls.push_back({HiddenFileListId, ListBoxClass, "", 268, 17, 99, 56, WS_CHILD | LBS_SORT, 0});
    RegisterDialogTemplate(d);

    MenuTemplate m;
    m.id = HostMenu;
    m.items = {{"&File", 0, MF_POPUP, {{"Save &As", SaveAsCommand, MF_GRAYED, {}}}}};
    RegisterMenuTemplate(m);
}

// The palette chooser's state the viewer tests draw with: one for the test
// program, as the desktop program has one.
inline PaletteChoice& TestColors() {
    static PaletteChoice colors;
    return colors;
}

// Paints as the main window does: the current palette selected and realised,
// the button-face background, then the viewer, which draws with TestColors
// (the host hands them over as the main window hands over its own).
class HostWindow : public DialogWindow {
public:
    HostWindow() : DialogWindow(nullptr, HostTemplate, "Host") {
        RegisterHostResources();
        Create();
    }
    void Paint(DeviceContext& dc, bool erase, const Rect& area) override {
        const Palette* palette = TestColors().palette.get();
        if (!palette) return;
        if (viewer && !viewer->paletteChoice) viewer->paletteChoice = &TestColors();
        const LogicalPalette* previous = dc.SelectPalette(&palette->Handle());
        dc.RealizePalette();
        dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
        if (viewer) viewer->Paint(dc, erase, area);
        dc.SelectPalette(previous);
    }
    // A full repaint now.
    void Repaint() {
        InvalidateRect(hwnd, nullptr, true);
        UpdateWindow(hwnd);
    }
    Hwnd Control(int id) const { return GetDlgItem(hwnd, id); }
    std::uint32_t MenuState(int id) const { return GetMenuState(GetMenu(hwnd), id); }

    Viewer* viewer = nullptr;
};

// Entry i of the test palette: red i, green i ^ 0x55, blue 255 - i, so every
// index has a colour of its own.
inline std::uint32_t TestColor(int index) {
    return (static_cast<std::uint32_t>(index) << 16) | (static_cast<std::uint32_t>(index ^ 0x55) << 8) |
           static_cast<std::uint32_t>(255 - index);
}

// The index whose test colour the pixel is, or -1.
inline int TestIndexOf(std::uint32_t pixel) {
    const int index = static_cast<int>((pixel >> 16) & 0xFF);
    return TestColor(index) == pixel ? index : -1;
}

// Installs the test palette as TestColors' palette (and its entries) for
// the object's lifetime.
class ScopedTestPalette {
public:
    ScopedTestPalette() {
        TestColors().palette = std::make_unique<Palette>(Entries(), 256);
        TestColors().entries = PaletteEntries(entries_);
    }
    ~ScopedTestPalette() {
        TestColors().palette.reset();
        TestColors().entries = GreyPaletteEntries();
    }
    ScopedTestPalette(const ScopedTestPalette&) = delete;
    ScopedTestPalette& operator=(const ScopedTestPalette&) = delete;

private:
    static std::span<const std::uint8_t> Entries() {
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = TestColor(i);
            entries_[4 * i + 0] = static_cast<std::uint8_t>(c);
            entries_[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
            entries_[4 * i + 2] = static_cast<std::uint8_t>(c >> 16);
            entries_[4 * i + 3] = 0;
        }
        return std::span<const std::uint8_t>(entries_);
    }
    static inline std::uint8_t entries_[1024];
};

// The process-wide view state and the test colours the viewers read, put
// back as they were.
class ScopedViewState {
public:
    ScopedViewState()
        : zoom_(ZoomFactor), panX_(PanX), panY_(PanY), counter_(AnimationCounter), background_(TestColors().background),
          stretch_(StretchMode) {}
    ~ScopedViewState() {
        ZoomFactor = zoom_;
        PanX = panX_;
        PanY = panY_;
        AnimationCounter = counter_;
        TestColors().background = background_;
        StretchMode = stretch_;
        TestColors().chosenShift = {};
        TestColors().maps.shiftMapIndex = 0;
    }
    ScopedViewState(const ScopedViewState&) = delete;
    ScopedViewState& operator=(const ScopedViewState&) = delete;

private:
    double zoom_, panX_, panY_;
    int counter_, background_, stretch_;
};

using Picture = std::vector<std::string>;

inline std::uint8_t IndexOf(char c) { return c == '.' ? 0 : static_cast<std::uint8_t>(c - 'a' + 1); }

// The background index the tests clear with, and how pictures read back show it.
inline constexpr int TestBackground = 200;
inline char CharOf(int index) {
    if (index == TestBackground) return '-';
    if (index == 0) return '.';
    return index >= 1 && index <= 26 ? static_cast<char>('a' + index - 1) : '#';
}

struct TestFrame {
    Picture rows;
    int left = 0;
    int top = 0;
};

// A whole DC6 file built with our own writer; frames in absolute order.
inline std::vector<std::uint8_t> Dc6Bytes(int directions, int framesPerDirection,
                                          const std::vector<TestFrame>& testFrames) {
    std::vector<std::vector<std::uint8_t>> pixels;
    pixels.reserve(testFrames.size());
    std::vector<Dc6FrameImage> frames;
    for (const TestFrame& frame : testFrames) {
        std::vector<std::uint8_t>& p = pixels.emplace_back();
        for (const std::string& row : frame.rows)
            for (char c : row) p.push_back(IndexOf(c));
        const int width = frame.rows.empty() ? 0 : static_cast<int>(frame.rows[0].size());
        frames.push_back({{p, width, static_cast<int>(frame.rows.size()), 0}, frame.left, frame.top});
    }
    const CountedVector<std::uint8_t> file = BuildDc6File(directions, framesPerDirection, frames);
    EXPECT_FALSE(file.empty()) << "fixture did not build";
    return {file.begin(), file.end()};
}

// A solid frame of one index.
inline TestFrame Solid(int width, int height, char c, int left = 0, int top = 0) {
    return {Picture(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), c)), left, top};
}

// The host's canvas in the rectangle, read back as test-palette indexes.
inline Picture CanvasPicture(Hwnd hwnd, int x, int y, int width, int height) {
    const WindowRecord* r = FindWindowRecord(hwnd);
    Picture rows;
    for (int j = 0; j < height; ++j) {
        std::string row;
        for (int i = 0; i < width; ++i) row += CharOf(r ? TestIndexOf(r->canvas.Pixel(x + i, y + j)) : -1);
        rows.push_back(row);
    }
    return rows;
}

// A bitmap's indexes as rows.
inline Picture BitmapPicture(const DibBitmap& bitmap) {
    Picture rows;
    for (int j = 0; j < bitmap.Height(); ++j) {
        std::string row;
        for (int i = 0; i < bitmap.Width(); ++i) row += CharOf(bitmap.Bits()[j * bitmap.Stride() + i]);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace kq::test
