/*
 * Shows a palette file and the 256-byte colour maps behind it as three pictures in the main
 * window. The constructor copies the file, converts the palette at its start and adds an edit and
 * three buttons, which the destructor removes again. Commands from those controls change the
 * text-map offset and two display flags and ask for a repaint. Paint then works out the pictures
 * from that state and the frame list. It selects the file's own palette before the drawing helpers
 * run and restores the previous one after them, so the helpers rely on being called from there.
 */
#include "viewers/palette_viewer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "ui/fault_box.h"
#include "platform/byte_reader.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window_manager.h"
#include "sprites/color_maps.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette_choice.h"
#include "sprites/palette_files.h"
#include "sprites/pl2_pictures.h"
#include "ui/dialog_window.h"
#include "ui/paint_text.h"
#include "viewers/format_text.h"
#include "viewers/game_font.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

constexpr std::size_t BaseBytes = Pl2PaletteBytes;
constexpr std::size_t MapSize = ColorMapBytes;
constexpr int StackRows = 256;
constexpr int IndexStackRows = 21;

// The Index file the palette chooser holds; empty without one.
std::span<const std::uint8_t> ChosenIndexOf(const PaletteChoice* choice) {
    return choice ? choice->chosenIndex.Bytes() : std::span<const std::uint8_t>();
}

// The file's first 256 entries red, green, blue, flags as palette entries
// (blue, green, red, 0); black where the file ends first.
std::array<std::uint8_t, BaseBytes> BaseEntries(const std::uint8_t* bytes, int size) {
    std::array<std::uint8_t, BaseBytes> entries{};
    // A null pointer or a size of 0 or less counts as nothing held, so a negative int never
    // becomes a huge std::size_t.
    const std::size_t held = bytes && size > 0 ? std::min<std::size_t>(static_cast<std::size_t>(size), BaseBytes) : 0;
    if (held > 0) std::memcpy(entries.data(), bytes, held);
    for (std::size_t i = 0; i < BaseBytes; i += PaletteEntryBytes)
        StoreLe32(entries.data() + i, SwapRedBlue(LoadLe32(entries.data() + i)));
    return entries;
}

Rect Shrunk(const Rect& r, int left, int top, int right, int bottom) {
    return {r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}

}  // namespace

// Builds the value digit by digit, four bits each: "6b" gives 6, then 6 * 16 + 11 = 107. Past
// eight digits the oldest are shifted out at the top.
std::uint32_t ParseTextMapOffset(std::string_view text) {
    std::uint32_t value = 0;
    for (const char ch : text.substr(0, 99)) {
        int c = static_cast<unsigned char>(ch);
        // Folds lower case onto upper case, so 'b' (98) becomes 'B' (66), and 66 - 7 - 48 is 11.
        if (c > 96) c -= 32;
        const int d = (c > 64 ? c - 7 : c) - 48;
        // The sign is widened on purpose: a space (32) at the end of the text gives -16, or
        // 0xFFFFFFF0, and the OR makes the value too large for OnCommand to take.
        const auto digit = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(d)));
        value = digit | (value << 4);
    }
    return value;
}

PaletteViewer::PaletteViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                             int fileSize_)
    : Viewer(mainWindow_, filePath_, fileBytes_, fileSize_),
      resource(BaseEntries(fileBytes_, fileSize_), PaletteSize) {
    busy = 1;
    pl2Size = fileBytes && fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0;
    pl2 = AllocBlock(pl2Size);
    if (pl2 && pl2Size > 0) {
        std::memcpy(pl2.get(), fileBytes, pl2Size);
        const std::array<std::uint8_t, BaseBytes> entries = BaseEntries(fileBytes, fileSize);
        // Replaces only the palette part of the copy; the maps behind it stay as loaded. The
        // minimum keeps the write inside the block when the file is shorter than 1024 bytes.
        std::memcpy(pl2.get(), entries.data(), std::min(pl2Size, BaseBytes));
    }
    // A short file is reported but the viewer is still built, so the painting code has to cope
    // with pl2Size below BaseBytes.
    if (pl2Size < BaseBytes)
        ShowMessage(filePath + " is too short for a PL2 palette: " + std::to_string(pl2Size) +
                        " bytes, 1024 needed for its 256 colours",
                    "Error", MessageIcon::Error);

    const Hwnd main = mainWindow ? mainWindow->hwnd : 0;
    if (main) {
        EnableMenuItem(GetMenu(main), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
        // The edit starts with the same value as textMapOffset, so text and state agree before the
        // first change.
        const std::string offset = FormatText("%x", DefaultTextMapOffset);
        CreateWindowEx(0, EditClass, offset.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_RIGHT, 180, 120, 60, 20,
                       main, 0, TextMapOffsetEditId);
        CreateWindowEx(0, ButtonClass, "Use Frame ->", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 140, 90, 100, 20, main, 0,
                       UseFrameButtonId);
        CreateWindowEx(0, ButtonClass, "index map", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 140, 60, 100, 20, main, 0,
                       IndexMapButtonId);
        CreateWindowEx(0, ButtonClass, "Use Index", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 140, 40, 100, 20, main, 0,
                       UseIndexButtonId);
    }
    busy = 0;
}

PaletteViewer::~PaletteViewer() {
    busy = 1;
    if (mainWindow && mainWindow->hwnd) {
        EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
        // The controls are found again by id, as no handles are kept; one that no longer exists is
        // skipped.
        for (int id : {TextMapOffsetEditId, UseFrameButtonId, IndexMapButtonId, UseIndexButtonId})
            if (const Hwnd control = MainControl(id)) DestroyWindow(control);
    }
    busy = 0;
}

int PaletteViewer::GetFrameCount() { return Pl2FrameCount(pl2Size); }

std::span<const std::uint8_t> PaletteViewer::MapBytes(int map) const { return Pl2MapBytes(Bytes(), map); }

// The frame number passed in is not stored. Paint gets it from FrameShown, so the list selection
// or the animation counter must already hold the new frame when the strip is painted.
void PaletteViewer::SetFrame(int) {
    if (!mainWindow) return;
    const Rect strip = Shrunk(GetWindowRect(MainControl(DrawingFrameTopId)), 1, 1, 1, 1);
    InvalidateRect(mainWindow->hwnd, &strip, false);
}

void PaletteViewer::RepaintAll() {
    if (mainWindow) InvalidateRect(mainWindow->hwnd, nullptr, false);
}

void PaletteViewer::OnCommand(WParam wParam, LParam) {
    const int id = LoWord(wParam);
    const unsigned code = HiWord(wParam);
    busy = 1;
    switch (id) {
        case TextMapOffsetEditId:
            if (code == EN_CHANGE) {
                const std::uint32_t value = ParseTextMapOffset(GetWindowText(MainControl(TextMapOffsetEditId)));
                // Runs at each change of the text, so half-typed values take effect too. 6B227 is
                // accepted; 6B228 leaves the old offset in force while the edit keeps what was
                // typed.
                if (value <= DefaultTextMapOffset) {
                    textMapOffset = value;
                    RepaintAll();
                }
            }
            break;
        case UseFrameButtonId:
            if (code == BN_CLICKED) {
                const int f = ListGetCurSel(MainControl(FrameListId));
                // With nothing selected the offset stays. The break leaves the switch, not the
                // function, so busy is still cleared below.
                if (f < 0) break;
                // The offset counts from map 0, not from the start of the file: frame 3 gives 768,
                // shown as 300 in the edit.
                textMapOffset = static_cast<std::uint32_t>(f) * MapSize;
                SetWindowText(MainControl(TextMapOffsetEditId), FormatText("%lx", static_cast<unsigned long>(textMapOffset)));
                RepaintAll();
            }
            break;
        case IndexMapButtonId:
            if (code == BN_CLICKED) {
                showIndexMap = !showIndexMap;
                // The caption names what the next click will show, not what is on display now.
                SetWindowText(MainControl(IndexMapButtonId), showIndexMap ? "palette" : "index map");
                RepaintAll();
            }
            break;
        case UseIndexButtonId:
            // Switching on needs a chosen Index file; switching off is possible without one.
            if (code == BN_CLICKED && (useIndexFile || !ChosenIndexOf(paletteChoice).empty())) {
                useIndexFile = !useIndexFile;
                SetWindowText(MainControl(UseIndexButtonId), useIndexFile ? "Use selection" : "Use Index.dat");
                RepaintAll();
            }
            break;
        default: break;
    }
    busy = 0;
}

// While animating, the counter takes precedence over the list. No selection (negative) or a number
// past the last frame falls back to frame 0, so callers get an index they need not check for those
// cases.
int PaletteViewer::FrameShown() {
    int f = ListGetCurSel(MainControl(FrameListId));
    if (animating) f = AnimationCounter;
    if (f < 0 || f >= GetFrameCount()) f = 0;
    return f;
}

void PaletteViewer::Paint(DeviceContext& dc, bool, const Rect&) {
    // The background keeps its colour in the file's palette.
    const auto background = static_cast<std::uint8_t>(resource.GetNearestIndex(paletteChoice ? BackgroundColorRef(*paletteChoice) : 0));
    const LogicalPalette* previous = dc.SelectPalette(&resource.Handle());
    dc.RealizePalette();
    const int f = FrameShown();

    DrawTextLine(dc, 20, 120, "Text Index offset (hex)");
    if (pl2Size >= BaseBytes) {
        // For a file of 1802 bytes, 778 follow the palette: 3 whole maps and 10 bytes over. The
        // frame count includes one extra frame for that rest, hence the 1 taken off below.
        const std::size_t rest = (pl2Size - BaseBytes) % MapSize;
        DrawTextLine(dc, 20, 10, FormatText("%d maps + %d bytes", GetFrameCount() - 1, static_cast<int>(rest)));
        // With the default offset the 13 maps end at 1024 + 438823 + 3328 = 443175, so a shorter
        // file gets the notice.
        const std::size_t textMapsEnd = BaseBytes + textMapOffset + TextColorCount * MapSize;
        if (textMapsEnd > pl2Size) DrawTextLine(dc, 20, 26, "Text colour maps past the end");
    } else {
        DrawTextLine(dc, 20, 10, FormatText("Too short: %d bytes", static_cast<int>(pl2Size)));
    }
    // The chooser's file can be gone by the time of a paint. The flag has to be cleared before
    // DrawPreview, which reads it to choose between the Index file and the PL2.
    if (ChosenIndexOf(paletteChoice).empty()) useIndexFile = 0;

    DrawPreview(dc, f, background);
    DrawStrip(dc, f, background);
    DrawTextColors(dc, background);
    dc.SelectPalette(previous);
}

void PaletteViewer::DrawPreview(DeviceContext& dc, int f, std::uint8_t background) {
    Rect r;
    GetPreviewRect(r);
    DibBitmap bitmap(dc, RectWidth(r), RectHeight(r), 8);
    ShowFaultOf(bitmap.Problem());
    if (!bitmap.Valid()) return;
    bitmap.Fill(background);
    const std::span<const std::uint8_t> index = ChosenIndexOf(paletteChoice);
    // showIndexMap picks grid or stack, useIndexFile picks where the maps come from. The chooser's
    // indexMapIndex matters only for the grid of the Index file.
    if (!showIndexMap) {
        DrawMapGrid(bitmap, useIndexFile ? ColorMapAt(index, paletteChoice ? paletteChoice->maps.indexMapIndex : 0) : MapBytes(f));
    } else if (useIndexFile) {
        // The Index file from its first map, whatever map is chosen.
        for (int y = 0; y < IndexStackRows; ++y) DrawMapRow(bitmap, y, ColorMapAt(index, y));
    } else {
        DrawPl2MapRows(bitmap, Bytes(), f, StackRows);
    }
    dc.CopyDib(r.left, r.top, bitmap.Source());
}

void PaletteViewer::DrawStrip(DeviceContext& dc, int f, std::uint8_t background) {
    // The wide margin at the left and top leaves room for the two labels; the upper one starts 18
    // pixels above the strip.
    const Rect r = Shrunk(GetWindowRect(MainControl(DrawingFrameTopId)), 21, 21, 2, 2);
    DrawTextLine(dc, r.left, r.top - 18, "Palette Color ---- >>>>");
    DrawRotatedTextAt(dc, r.left, r.top + 20, "Color Map ---- >>>>", 2700);
    DibBitmap bitmap(dc, RectWidth(r), RectHeight(r), 8);
    ShowFaultOf(bitmap.Problem());
    if (!bitmap.Valid()) return;
    bitmap.Fill(background);
    // The strip's height sets how many maps are asked for: 100 rows from frame 5 reach to map 104.
    DrawPl2MapRows(bitmap, Bytes(), f, bitmap.Height());
    dc.CopyDib(r.left, r.top, bitmap.Source());
}

namespace {

// The tallest glyph of the text in the font: a row's height.
int TextHeight(const GameFont& font, std::string_view text) {
    int tallest = 0;
    for (char c : text) {
        // The cast keeps character codes above 127 from going negative. A negative frame means
        // there is no glyph to measure, and a text without any gives height 0.
        const int frame = font.FrameOf(static_cast<std::uint8_t>(c));
        if (frame >= 0) tallest = std::max(tallest, static_cast<int>(font.Glyphs().GetFrameHeader(frame).height));
    }
    return tallest;
}

}  // namespace

void PaletteViewer::DrawTextColors(DeviceContext& dc, std::uint8_t background) {
    const Rect r = GetWindowRect(MainControl(DrawingFrameBottomId));
    // The labels in two columns, the second past the first's widest label,
    // seven rows at least a glyph's height apart: a frame too small for that
    // gets a picture as large as they need, in the frame's proportions,
    // shrunk onto it, so that no label overlaps another or is cut.
    constexpr int Margin = 10;
    int rowStep = 15;
    int secondColumn = 160;
    int needWidth = RectWidth(r);
    int needHeight = RectHeight(r);
    if (SmallGameFont) {
        int left = 0, right = 0;
        for (int i = 0; i < TextColorCount; ++i) {
            int& widest = i % 2 ? right : left;
            widest = std::max(widest, SmallGameFont->TextWidth(FormatText("Text Color %d", i)));
        }
        // The column moves only for wide labels: a widest left label of 100 needs 130 and stays at
        // 160, one of 150 moves it to 180.
        secondColumn = std::max(secondColumn, Margin + left + 2 * Margin);
        rowStep = std::max(rowStep, TextHeight(*SmallGameFont, "Text Color 0123456789") + 1);
        needWidth = std::max(needWidth, secondColumn + right + Margin);
        needHeight = std::max(needHeight, rowStep * ((TextColorCount + 1) / 2));
    }
    // One factor for both directions keeps the proportions: a 200 x 100 frame needing 300 x 120
    // has ratios 1.5 and 1.2 and gets a 300 x 150 picture. The inner maxima prevent a division by
    // zero.
    const double scale = std::max({1.0, static_cast<double>(needWidth) / std::max(1, RectWidth(r)),
                                   static_cast<double>(needHeight) / std::max(1, RectHeight(r))});
    DibBitmap bitmap(dc, static_cast<int>(std::ceil(RectWidth(r) * scale)),
                     static_cast<int>(std::ceil(RectHeight(r) * scale)), 8);
    ShowFaultOf(bitmap.Problem());
    if (!bitmap.Valid()) return;
    bitmap.Fill(background);
    if (SmallGameFont) {
        for (int i = 0; i < TextColorCount; ++i) {
            const std::string text = FormatText("Text Color %d", i);
            const int x = i % 2 ? secondColumn : Margin;
            const int y = rowStep * (i / 2);
            const std::size_t start = BaseBytes + textMapOffset + static_cast<std::size_t>(i) * MapSize;
            // A label is mapped only if its whole map lies inside the file; otherwise it is drawn
            // with the font's plain indexes, so no lookup reads past the block.
            if (start + MapSize <= pl2Size)
                SmallGameFont->DrawTextMapped(bitmap, text, x, y, ColorMap(pl2.get() + start, MapSize));
            else
                SmallGameFont->DrawText(bitmap, text, x, y);
        }
    }
    // Runs without a font too, so the frame then shows the plain background.
    bitmap.StretchTo(dc, r, StretchMode);
}

}  // namespace kq
