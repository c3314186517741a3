#include "viewers/splash_window.h"

#include "ui/fault_box.h"
#include "gamefiles/locator_file_source.h"
#include "platform/window_manager.h"
#include "sprites/dib_bitmap.h"
#include "sprites/frame_drawing.h"
#include "viewers/game_font.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

constexpr int Centre = SplashSize / 2;

struct CentredText {
    const char* text;
    int y;
};
constexpr CentredText LargeTexts[] = {{"Korvane", 45}, {"Quillet", 85}};
constexpr CentredText SmallTexts[] = {{"Diablo 2", 145}, {"Vevazude", 175}, {"Viewer", 205}};

// The loading screen's palette; no table (all black) when it cannot be read.
PaletteTable LoadingPaletteTable() {
    Result<PaletteTable> table = LoadPaletteDat(LocatorFileSource(), LoadingPalettePath);
    return table ? std::move(*table) : PaletteTable{};
}

}  // namespace

SplashWindow::SplashWindow(const char* title)
    : Window(nullptr, title, false),
      loadingPaletteTable(LoadingPaletteTable()),
      // Without a table every colour is black.
      loadingPalette(loadingPaletteTable.Entries(), PaletteSize),
      loadingPicture(LocatorFileSource(), LoadingPicturePath) {
    exStyle = 0;
    style = SplashWindowStyle;
}

void SplashWindow::OnCreate() {
    Window::OnCreate();
    const Rect outer = GetWindowRect(hwnd);
    const Rect client = GetClientRect(hwnd);
    // Centred on the screen's work area, as the window manager reports it.
    const Rect work = GetWorkArea();
    const int left = work.left + (RectWidth(work) >> 1) - Centre;
    const int top = work.top + (RectHeight(work) >> 1) - Centre;
    const int outerWidth = RectWidth(outer) - RectWidth(client) + SplashSize;
    const int outerHeight = RectHeight(outer) - RectHeight(client) + SplashSize;
    // Nothing has been drawn yet: all of it is painted afresh.
    MoveWindow(hwnd, left, top, outerWidth, outerHeight, true);
}

void SplashWindow::Paint(DeviceContext& dc, bool, const Rect&) {
    const GameFont large(SplashLargeFont);
    const GameFont small(SplashSmallFont);
    const LogicalPalette* previous = dc.SelectPalette(&loadingPalette.Handle());
    dc.RealizePalette();

    DibBitmap bitmap(dc, SplashSize, SplashSize, 8);
    ShowFaultOf(bitmap.Problem());
    bitmap.Fill(0);
    const Dc6FrameHeader frame = loadingPicture.GetFrameHeader(frameCounter);
    BlitDc6Frame(loadingPicture, bitmap, frameCounter, Centre - (frame.width >> 1), Centre - (frame.height >> 1));
    // A picture without frames keeps the counter at 0.
    ++frameCounter;
    if (frameCounter >= loadingPicture.GetFramesPerDirection()) frameCounter = 0;

    for (const CentredText& t : LargeTexts) large.DrawCentredText(bitmap, t.text, Centre, t.y);
    for (const CentredText& t : SmallTexts) small.DrawCentredText(bitmap, t.text, Centre, t.y);

    // Pixel for pixel onto the 300 x 300 client area.
    bitmap.StretchTo(dc, Rect{0, 0, SplashSize - 1, SplashSize - 1}, StretchMode);
    dc.SelectPalette(previous);
}

}  // namespace kq
