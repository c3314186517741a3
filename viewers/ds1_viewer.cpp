/*
 * Loads a DS1 map with the tile files its level type and dt1Mask call for, and draws it in the
 * preview and in the level preview window. The constructor finds the preset, parses the map,
 * settles the level type and then loads tiles, in that order because each step uses results of the
 * one before. Choosing another preset or type in the two list boxes changes dt1Mask or levelType
 * and reloads the tiles into the same Ds1File, which the drawing methods share.
 */
#include "viewers/ds1_viewer.h"

#include <cmath>
#include <span>

#include "gamefiles/locator.h"
#include "gamefiles/locator_file_source.h"
#include "viewers/level_progress.h"
#include "viewers/level_view.h"
#include "level/level_tables.h"
#include "platform/fault_text.h"
#include "platform/message_box.h"
#include "platform/stopwatch.h"
#include "platform/window_manager.h"
#include "sprites/dib_bitmap.h"
#include "ui/dialog_window.h"
#include "ui/fault_box.h"
#include "viewers/format_text.h"
#include "viewers/game_font.h"
#include "viewers/pixel_rounding.h"
#include "viewers/view_state.h"
#include "viewers/zoomed_preview.h"

namespace kq {

namespace {

// LBS_NOTIFY makes the lists report selection changes, which OnCommand depends on; LBS_USETABSTOPS
// expands the tab that RowText puts between its columns.
constexpr std::uint32_t ListStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS;
// The list box notification code LBN_SELCHANGE, which arrives in the high word of wParam.
constexpr int SelectionChange = 1;
// Where the template's layout has the two lists (inclusive rectangles).
constexpr Rect PresetListPlace{350, 20, 599, 119};
constexpr Rect TypeListPlace{350, 140, 599, 229};

// A null column becomes an empty string, because passing null to %s is undefined.
std::string RowText(const char* first, const char* second) {
    return FormatText("%s\t%s", first ? first : "", second ? second : "");
}

}  // namespace

Ds1Viewer::Ds1Viewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                     int fileSize_, LevelState* levels)
    : Viewer(mainWindow_, filePath_, fileBytes_, fileSize_), levels_(levels) {
    // Stays set until the lists, map and tiles are all in place.
    busy = 1;
    // All bits set, so no tile slot is masked out until a preset supplies its own mask.
    dt1Mask = -1;
    LevelProgress progress(mainWindow, "Loading . . .");
    const Hwnd owner = mainWindow ? mainWindow->hwnd : 0;
    CreateWindowEx(0, ListBoxClass, "LevelDef", ListStyle, PresetListPlace.left, PresetListPlace.top,
                   RectWidth(PresetListPlace), RectHeight(PresetListPlace), owner, 0, LevelPresetListId);
    CreateWindowEx(0, ListBoxClass, "LevelPrest", ListStyle, TypeListPlace.left, TypeListPlace.top,
                   RectWidth(TypeListPlace), RectHeight(TypeListPlace), owner, 0, LevelTypeListId);
    PlaceLists();
    const Hwnd presets = MainControl(LevelPresetListId);
    const Hwnd types = MainControl(LevelTypeListId);

    PresetChoice choice;
    // Without a preset table `choice` keeps its defaults, and those supply the mask and the
    // selected row below.
    if (TextTable* presetTable = PresetTable())
        choice = FindPreset(*presetTable, filePath, [&](const char* def, const char* name) {
            ListAddString(presets, RowText(def, name));
        });
    dt1Mask = choice.dt1Mask;
    ListResetContent(types);
    // Table rows count from 1 while list indexes count from 0. Filling the list from row 1 in
    // table order lets OnCommand turn an index into a level type by adding 1.
    if (TextTable* typeTable = TypeTable(); typeTable && typeTable->SelectRow(1))
        for (; !typeTable->AtEnd(); typeTable->NextRow())
            ListAddString(types, RowText(typeTable->GetText("id"), typeTable->GetText("Name")));

    // Null bytes or a size that is not positive give an empty span, and the reader's Problem is
    // then what tells the user.
    const std::size_t size = fileBytes && fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0;
    resource = std::make_unique<Ds1File>(filePath, std::span<const std::uint8_t>(fileBytes, size), &progress);
    if (const auto problem = resource->Problem()) ShowFault(*problem);
    // The map's own level type; the one chosen last only when neither its
    // preset nor its tile files tell.
    levelType = ChooseLevelType(TypeTable(), LevelsTable(), choice, resource->ListedFiles(),
                                levels_ ? levels_->currentLevelType : 1);
    LoadTiles();
    // The box closes with this constructor.
    resource->SetProgress(nullptr);
    // Presets count from 1: preset 5 selects index 4, and preset 0 becomes -1, the list box value
    // for no selection.
    ListSetCurSel(presets, choice.preset - 1);
    ListSetCurSel(types, resource->LevelType() - 1);
    EnableWindow(MainControl(PreviewButtonId), true);
    busy = 0;
}

Ds1Viewer::~Ds1Viewer() {
    busy = 1;
    // The two lists were created for this viewer alone and go with it; the detail list belongs to
    // the main window and is merely emptied.
    DestroyWindow(MainControl(LevelTypeListId));
    DestroyWindow(MainControl(LevelPresetListId));
    ListResetContent(MainControl(DetailListId));
    resource.reset();
    EnableWindow(MainControl(PreviewButtonId), false);
    busy = 0;
}

void Ds1Viewer::FillDirectionList() {
    const Hwnd directions = MainControl(DirectionListId);
    ListResetContent(directions);
    ListAddString(directions, "0");
    ListSetCurSel(directions, 0);
    const Hwnd details = MainControl(DetailListId);
    ListResetContent(details);
    // Lists the loaded tile files whose mask bit is set: a mask of 5 (binary 101) shows slots 0
    // and 2. The unsigned cast keeps the bit test well defined for a mask of -1.
    if (resource)
        for (int i = 0; i < Ds1TileSlots; ++i)
            if (const Dt1File* file = resource->TileFile(i);
                file && (static_cast<std::uint32_t>(dt1Mask) & (1u << i)))
                ListAddString(details, file->path);
    FillFrameList();
}

void Ds1Viewer::SaveRelatedFiles(int archiveSlot) {
    if (ShowMessage("Do you want to save the related.DT1 files to disk also ?", "Notice", MessageIcon::Question,
                    MessageButtons::YesNo) != MessageResult::Yes)
        return;
    const Hwnd details = MainControl(DetailListId);
    // Takes the paths from the detail list, so it extracts the files FillDirectionList put there
    // and leaves out slots hidden by the mask.
    for (int i = 0; i < ListGetCount(details); ++i) {
        if (const auto path = ListGetText(details, i)) ExtractGameFile(*path, archiveSlot);
    }
}

// Needs a non-null resource. It reads the current levelType and dt1Mask, so callers set those
// first.
void Ds1Viewer::LoadTiles() {
    resource->LoadLevelTiles(levelType, dt1Mask, LocatorFileSource(), TypeTable());
    // Every missing file of the map in one message, not one box per file.
    if (const auto missing = resource->MissingFilesFault())
        ShowMessage(DescribeFault(*missing), "Notice", MessageIcon::Warning);
    ShowFaults(resource->TileFileFaults());
}

void Ds1Viewer::ReloadTiles() {
    // Declared here so the progress box lasts for the whole load; the pointer is cleared again
    // before it goes out of scope.
    LevelProgress progress(mainWindow, "Loading Tiles");
    resource->SetProgress(&progress);
    LoadTiles();
    resource->SetProgress(nullptr);
}

void Ds1Viewer::OnCommand(WParam wParam, LParam) {
    if (HiWord(wParam) != SelectionChange || !resource) return;
    const int id = LoWord(wParam);
    if (id == LevelTypeListId) {
        // The box overrides the map's type; it is also the guess for maps
        // that do not tell theirs.
        levelType = ListGetCurSel(MainControl(LevelTypeListId)) + 1;
        if (levels_) levels_->currentLevelType = levelType;
        ReloadTiles();
    } else if (id == LevelPresetListId) {
        TextTable* presetTable = PresetTable();
        // If the row cannot be selected, dt1Mask keeps its previous value and the reload goes
        // ahead with it.
        if (presetTable && presetTable->SelectRow(ListGetCurSel(MainControl(LevelPresetListId)) + 1))
            dt1Mask = presetTable->GetInt("dt1mask");
        ReloadTiles();
    } else {
        return;
    }
    // Runs after the reload because the detail list is built from the new tile files and mask.
    FillDirectionList();
    if (!mainWindow) return;
    const Rect notes{320, 100, 900, 300};
    InvalidateRect(mainWindow->hwnd, &notes, true);
    Rect preview;
    GetPreviewRect(preview);
    InvalidateRect(mainWindow->hwnd, &preview, false);
}

void Ds1Viewer::DrawLevelView(DibBitmap& target, int x, int y) {
    if (!resource) return;
    // y is subtracted from the target's height, so a larger y moves the map up: height 600, y 100
    // and no pan give 500. The sums are made in 64 bits so that far positions do not overflow.
    resource->DrawMap(target, std::int64_t{x} + RoundToInt(PanX), std::int64_t{target.Height()} + RoundToInt(PanY) - y,
                      TileClip{0, 0, target.Width(), target.Height()}, Colors());
}

// In the information pane wherever a larger window has moved it.
void Ds1Viewer::PlaceLists() {
    for (const auto& [id, place] : {std::pair{LevelPresetListId, PresetListPlace}, std::pair{LevelTypeListId, TypeListPlace}}) {
        const Hwnd list = MainControl(id);
        if (!list) continue;
        const Point shift = PaneShift(place.left, place.top);
        const Rect now = GetWindowRect(list);
        // Paint calls this every time, so a list is moved only when its position differs; the size
        // is fixed and needs no check.
        if (now.left != place.left + shift.x || now.top != place.top + shift.y)
            MoveWindow(list, place.left + shift.x, place.top + shift.y, RectWidth(place), RectHeight(place), false);
    }
}

void Ds1Viewer::DrawNotes(DeviceContext& dc) {
    DrawTextLine(dc, 350, 4, "Level Prest");
    DrawTextLine(dc, 350, 124, "Level Type");
    if (!resource) return;
    // y advances only past notes that are drawn, so the ones that apply stack without gaps.
    int y = 20;
    if (resource->MissingTiles() > 0) {
        DrawTextLine(dc, 20, y, FormatText("Tiles not found : %d", resource->MissingTiles()));
        y += 16;
    }
    if (resource->MissingFiles() > 0) {
        DrawTextLine(dc, 20, y, FormatText("Tile files missing : %d", resource->MissingFiles()));
        y += 16;
    }
    if (!resource->Damage().empty()) DrawTextLine(dc, 20, y, "Damaged file: " + resource->Damage());
}

void Ds1Viewer::Paint(DeviceContext& dc, bool, const Rect&) {
    PlaceLists();
    DrawNotes(dc);
    const double elapsed = Stopwatch(StopwatchElapsed);
    // The rate is the inverse of the elapsed seconds: 0.04 s shows 25. Zero elapsed time shows 0
    // instead of dividing by it.
    const int framesPerSecond = elapsed > 0 ? RoundToInt(1.0 / elapsed) : 0;
    DrawZoomedPreview(*this, dc, [&](DibBitmap& bitmap) {
        if (!resource) return;
        // Puts the map origin at the bitmap's centre plus the pan. Subtracting half the height
        // rounds up for odd sizes: 301 gives 151.
        resource->DrawMap(bitmap, bitmap.Width() / 2 + RoundToInt(PanX),
                          bitmap.Height() - bitmap.Height() / 2 + RoundToInt(PanY),
                          TileClip{0, 0, bitmap.Width(), bitmap.Height()}, Colors());
    });
    Rect r;
    GetPreviewRect(r);
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0 || !SmallGameFont) return;
    DibBitmap label(dc, 100, 20, 8);
    ShowFaultOf(label.Problem());
    if (!label.Valid()) return;
    label.Fill(0);
    SmallGameFont->DrawText(label, FormatText("FPS : %d", framesPerSecond), 0, 0);
    // Rect edges are inclusive here, so adding 99 and 19 covers the label's full 100 by 20 pixels.
    // It is drawn after the map so that it stays on top.
    label.StretchTo(dc, Rect{r.left, r.top, r.left + 99, r.top + 19}, StretchMode);
}

void Ds1Viewer::BuildLevelSurfaces(void* levelPreviewWindow) {
    // The cast is unchecked: the caller must pass a LevelView or null.
    auto* view = static_cast<LevelView*>(levelPreviewWindow);
    if (!view || !resource) return;
    LevelProgress progress(mainWindow, "Building Surfaces");
    const Hwnd bar = progress.Bar();
    // The box may have no bar, so both this block and the callback test the handle before using
    // it.
    if (bar) {
        ProgressSetRange(bar, 0, 100);
        ProgressSetPos(bar, 0);
    }
    AddLevelSurfaces(*view, *resource, [bar](int percent) {
        if (bar) ProgressSetPos(bar, percent);
    });
}

}  // namespace kq
