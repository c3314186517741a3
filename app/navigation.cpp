// Opening the selected file in its viewer, and moving through what it
// shows: zoom, frame and direction steps, the animation, painting, and the
// mouse drags that pan and turn the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "app/game_data.h"
#include "app/main_window.h"
#include "app/mod_state.h"
#include "gamefiles/locator.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/fault_text.h"
#include "platform/message_box.h"
#include "platform/window_manager.h"
#include "app/shared_resources.h"
#include "sprites/color_maps.h"
#include "sprites/palette.h"
#include "ui/dialog_control.h"
#include "ui/paint_text.h"
#include "viewers/file_formats.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

// Both arrays are indexed by the step mode: 0 zoom, 1 frame, 2 direction. StepUp and StepDown
// switch on the same numbers.
constexpr const char* StepHints[] = {"Click Zoom for frames", "Click Frame for dir +/-", "Click Dir for zoom"};
constexpr const char* StepFormats[] = {"Zoom x %d", "Frame = %d", "Dir = %d"};

// Reached by halving from 1 through 0.5. These are powers of two, so the comparisons with the
// limit are exact.
constexpr double MinimumZoom = 0.25;
constexpr double MaximumZoom = 8.0;

// All four edges count as inside. DirectionFromPoint measures the preview the same way and adds 1
// to its width.
bool Inside(const Rect& r, Point p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

}  // namespace

Viewer* CreateViewerFor(MainWindow* mainWindow, std::string_view gamePath, const std::uint8_t* bytes, int size) {
    const FileFormat* format = FormatOfName(gamePath);
    // A name of no format has nothing to show it.
    if (!format) return nullptr;
    // A file of another kind under the format's ending is refused here as
    // quillet refuses it.
    const std::span<const std::uint8_t> file(bytes, bytes && size > 0 ? static_cast<std::size_t>(size) : 0);
    if (const Status accepted = AcceptAs(format->kind, gamePath, file); !accepted) {
        ShowMessage(DescribeFault(accepted.error()), "Error", MessageIcon::Error);
        return nullptr;
    }
    DesktopState& desktop = Desktop();
    return format->makeViewer(mainWindow, gamePath, bytes, size, ViewerContext{&desktop.colors, &desktop.levels});
}

// Maps the pointer's horizontal distance from the middle of the preview to a direction; 256 pixels
// make one full turn, whatever the count. With edges 0 and 255 and 16 directions, the centre is
// 128. A pointer at 112 gives 16 * 16 / 256 = 1, and one at 144 gives -1, which wraps to 15.
int DirectionFromPoint(Point point, const Rect& preview, int directionCount) {
    // A count from a damaged file must not turn the wrap below into an
    // endless loop or overflow the product.
    if (directionCount <= 0) return 0;
    const int width = preview.right - preview.left + 1;
    const std::int64_t centre = static_cast<std::int64_t>(preview.left) + (width >> 1);
    const std::int64_t dx = centre - point.x;
    const std::int64_t n = directionCount;
    // An arithmetic shift: divided by 256 and floored.
    std::int64_t d = (dx * n) >> 8;
    // The remainder keeps the sign of a negative value, so the count is added once to bring it
    // into 0 to n - 1.
    d %= n;
    if (d < 0) d += n;
    return static_cast<int>(d);
}

std::string MainWindow::FileSourceName(std::string_view name) const {
    // A local copy says what it is to the game: added, or the archive whose
    // copy it overrides or matches.
    if (UseLocalFiles && LocalCopyExists(name))
        return "the mod folder" +
               ModStateSuffix(name, fileBytes ? std::span<const std::uint8_t>(fileBytes.get(), static_cast<std::size_t>(fileSize))
                                              : std::span<const std::uint8_t>());
    if (sourceSlot < 0 || sourceSlot >= ArchiveSlotCount) return {};
    // The archive's name without its folder ("\d2char.mpq", or the other MPQ's path).
    const std::string& archive = ArchiveFileNames[sourceSlot];
    const std::size_t slash = archive.find_last_of("\\/");
    return slash == std::string::npos ? archive : archive.substr(slash + 1);
}

std::string LocalSourceName(const std::string& path) {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::weakly_canonical(WorkingDirectory(), error);
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    const std::filesystem::path below = full.lexically_relative(cwd);
    if (!error && !below.empty() && *below.begin() != "..") return "the mod folder";
    std::string folder = full.parent_path().string() + "/";
    if (folder.empty()) folder = "./";
    // The label holds some 22 characters: the end of the folder, which
    // tells most.
    constexpr std::size_t Room = 22;
    if (folder.size() > Room) folder = "..." + folder.substr(folder.size() - (Room - 3));
    return folder;
}

void MainWindow::OpenSelectedFile() {
    EndImport();
    const int wasAnimating = viewer ? viewer->animating : 0;
    if (wasAnimating) KillTimer(hwnd, AnimationTimerId);
    // The level preview lets go of the viewer before it goes.
    Viewer* const old = viewer;
    viewer = nullptr;
    HandLevelPreviewTheViewer();
    delete old;
    fileBytes.reset();

    char name[260] = {};
    ComboBoxControl(this, FileListId).GetSelectionText(name);
    // A file named on the command line is shown instead, once.
    const std::string startFile = std::exchange(localFileToShow, std::string());
    if (!startFile.empty()) std::snprintf(name, sizeof name, "%s", startFile.c_str());
    if (name[0] != '\0') {
        std::uint32_t size = static_cast<std::uint32_t>(fileSize);
        fileBytes.reset(startFile.empty() ? LoadGameFile(name, &size, sourceSlot, 0) : ReadFileAtPath(startFile, &size));
        if (fileBytes) fileSize = static_cast<int>(size);
        char sizeText[32];
        std::snprintf(sizeText, sizeof sizeText, " Size : %d", fileSize);
        DialogControl(this, FileSizeLabelId).SetText(sizeText);
        // Which copy is shown: with local files on, the mod folder's wins.
        const std::string source = startFile.empty() ? FileSourceName(name) : LocalSourceName(startFile);
        DialogControl(this, FileSourceLabelId).SetText(fileBytes ? "from " + source : std::string());
        if (fileBytes) viewer = CreateViewerFor(this, name, fileBytes.get(), fileSize);
        else ShowMessage("File Not in MPQ", "Notice");
        if (viewer) viewer->exportMemory = &exportMemory;
    }

    if (viewer) HandLevelPreviewTheViewer();
    ButtonControl runFrames(this, RunFrameButtonId);
    if (viewer) {
        viewer->FillDirectionList();
        viewer->UpdateDetailList();
        runFrames.Enable(true);
        viewer->SetDirection(ComboBoxControl(this, DirectionListId).GetSelection(), 0);
        KeepPictureInView();
        viewer->animating = wasAnimating;
        if (viewer->animating == 1) SetTimer(hwnd, AnimationTimerId, AnimationPeriodMs);
    } else {
        runFrames.Disable();
        runFrames.SetCheck(BST_UNCHECKED);
    }
    UpdateStepLabels();
    Refresh();
}

void MainWindow::OpenTypedName() {
    const Hwnd list = Control(FileListId);
    const std::string typed = GetWindowText(list);
    if (typed.empty()) return;
    const int index = ListFindString(list, -1, typed);
    if (index < 0 || index == ListGetCurSel(list)) return;
    ComboBoxControl(this, FileListId).Select(index);
    OpenSelectedFile();
}

// The pan is kept from file to file, but a new picture must not open out of
// sight (a pan that suited a large picture hides a small one). The sprite
// viewers draw either around the preview's centre or from its top-left
// corner; a pan within half the preview's bitmap of the centre, and no
// further up or left than the picture's own size, keeps part of the picture
// in view either way.
void MainWindow::KeepPictureInView() {
    if (!viewer || viewer->GetFrameCount() <= 0) return;
    Rect preview;
    viewer->GetPreviewRect(preview);
    const double zoom = ZoomFactor > 0 ? ZoomFactor : 1.0;
    const double halfWidth = std::floor(RectWidth(preview) / zoom / 2);
    const double halfHeight = std::floor(RectHeight(preview) / zoom / 2);
    viewer->ComputeBounds(std::max(0, ComboBoxControl(this, DirectionListId).GetSelection()));
    const int boxWidth = viewer->GetBoundsRight() - viewer->GetBoundsLeft() + 1;
    const int boxHeight = viewer->GetBoundsBottom() - viewer->GetBoundsTop() + 1;
    // A viewer without a box (the levels) keeps its pan.
    if (boxWidth <= 0 || boxHeight <= 0 || boxWidth > 1 << 20 || boxHeight > 1 << 20) return;
    auto clamp = [](double pan, double half, int size) {
        const double low = -(std::min(half, static_cast<double>(size)) - 1);
        return std::clamp(pan, std::min(low, 0.0), std::max(half - 1, 0.0));
    };
    PanX = clamp(PanX, halfWidth, boxWidth);
    PanY = clamp(PanY, halfHeight, boxHeight);
}

// Brings the hint and the step button's caption in line with the mode. An unknown mode is treated
// as zoom, which also keeps the array index in range.
void MainWindow::UpdateStepLabels() {
    const int mode = StepMode >= 0 && StepMode <= 2 ? StepMode : 0;
    double value = ZoomFactor;
    if (mode == 1) value = ComboBoxControl(this, FrameListId).GetSelection();
    if (mode == 2) value = ComboBoxControl(this, DirectionListId).GetSelection();
    DialogControl(this, StepHintId).SetText(StepHints[mode]);

    const float single = static_cast<float>(value);
    char caption[64];
    // Only a zoom can be a fraction, and it is printed in hundredths: 0.5 gives "Zoom x 0.50". The
    // test above 0 keeps frame 0 and direction 0 out of this branch.
    if (single < 1.0f && single > 0.0f)
        std::snprintf(caption, sizeof caption, "Zoom x 0.%d", static_cast<int>(std::nearbyint(single * 100.0f)));
    else
        std::snprintf(caption, sizeof caption, StepFormats[mode], static_cast<int>(std::nearbyint(single)));
    DialogControl(this, StepModeButtonId).SetText(caption);
}

// Steps from the list's selection and sets both list and viewer, so that the next step starts from
// the frame shown. Past the end it wraps: with 8 frames, 7 is followed by 0.
void MainWindow::NextFrame() {
    if (!viewer) return;
    ComboBoxControl frames(this, FrameListId);
    int i = frames.GetSelection() + 1;
    if (i >= viewer->GetFrameCount()) i = 0;
    frames.Select(i);
    viewer->SetFrame(i);
}

void MainWindow::PreviousFrame() {
    if (!viewer) return;
    ComboBoxControl frames(this, FrameListId);
    int i = frames.GetSelection() - 1;
    if (i < 0) {
        i = viewer->GetFrameCount() - 1;
        // With no frames the last index would be -1, so nothing is selected.
        if (i < 0) return;
    }
    frames.Select(i);
    viewer->SetFrame(i);
}

// Wraps like NextFrame, but through the direction list and the viewer's direction count.
void MainWindow::NextDirection() {
    if (!viewer) return;
    ComboBoxControl directions(this, DirectionListId);
    int i = directions.GetSelection() + 1;
    if (i >= viewer->GetDirectionCount()) i = 0;
    directions.Select(i);
    viewer->SetDirection(i, 0);
}

void MainWindow::PreviousDirection() {
    if (!viewer) return;
    ComboBoxControl directions(this, DirectionListId);
    int i = directions.GetSelection() - 1;
    if (i < 0) {
        i = viewer->GetDirectionCount() - 1;
        // A viewer with no directions leaves no last one to wrap to.
        if (i < 0) return;
    }
    directions.Select(i);
    viewer->SetDirection(i, 0);
}

void MainWindow::StepUp() {
    if (!viewer) return;
    switch (StepMode) {
        case 0:
            // The zoom climbs 0.25, 0.5, 1, then in whole steps to 8.
            if (ZoomFactor < 1.0) ZoomFactor *= 2.0;
            else if (ZoomFactor < MaximumZoom) ZoomFactor += 1.0;
            break;
        case 1: NextFrame(); break;
        case 2: NextDirection(); break;
        default: break;
    }
    UpdateStepLabels();
    // A new frame or direction changes the information pane's texts too.
    if (StepMode == 1 || StepMode == 2) Refresh();
    else RedrawPreview();
}

void MainWindow::StepDown() {
    if (!viewer) return;
    switch (StepMode) {
        case 0:
            // The exact reverse of StepUp's ladder. At 1 the zoom is halved and not lowered by 1,
            // since OnMouseMove divides by it and 0 must not occur.
            if (ZoomFactor > 1.0) ZoomFactor -= 1.0;
            else if (ZoomFactor > MinimumZoom) ZoomFactor /= 2.0;
            break;
        case 1: PreviousFrame(); break;
        case 2: PreviousDirection(); break;
        default: break;
    }
    UpdateStepLabels();
    // A new frame or direction changes the information pane's texts too.
    if (StepMode == 1 || StepMode == 2) Refresh();
    else RedrawPreview();
}

// The button is an automatic check box, so its state has already changed when this reads it.
// Without a viewer the press is undone.
void MainWindow::ToggleAnimation() {
    ButtonControl runFrames(this, RunFrameButtonId);
    if (!viewer) {
        runFrames.SetCheck(BST_UNCHECKED);
        return;
    }
    if (runFrames.IsChecked()) {
        viewer->animating = 1;
        InvalidatePreview();
        SetTimer(hwnd, AnimationTimerId, AnimationPeriodMs);
    } else {
        viewer->animating = 0;
        KillTimer(hwnd, AnimationTimerId);
        InvalidatePreview();
    }
}

void MainWindow::AnimationTick() {
    if (!viewer || !viewer->animating) return;
    ++AnimationCounter;
    // The counter is not reset for a new file, so it can lie well past a shorter one's end. If it
    // reaches 12 with 8 frames, it starts again at 0.
    if (AnimationCounter >= viewer->GetFrameCount()) AnimationCounter = 0;
    // A viewer in the middle of a change is left alone; the frame shown
    // catches up on the next tick.
    if (viewer->IsBusy()) return;
    viewer->SetFrame(AnimationCounter);
    if (updateFrames) {
        // The list's selection is what the information pane and the frame
        // step's caption show.
        ComboBoxControl(this, FrameListId).Select(AnimationCounter);
        UpdateStepLabels();
        Refresh();
    } else {
        RedrawPreview();
    }
}

void MainWindow::InvalidatePreview() {
    if (!viewer) return;
    Rect preview;
    viewer->GetPreviewRect(preview);
    // No background erase is asked for, which avoids flicker while the animation runs or the
    // picture is dragged.
    InvalidateRect(hwnd, &preview, false);
}

void MainWindow::RedrawPreview() {
    InvalidatePreview();
    // Paints at once, without waiting for the paint message to come up in the queue.
    UpdateWindow(hwnd);
}

void MainWindow::Refresh() {
    // The whole window is erased as well, so that old texts in the information pane do not show
    // through the new ones.
    Invalidate(true);
    UpdateWindow(hwnd);
}

void MainWindow::Paint(DeviceContext& dc, bool erase, const Rect& area) {
    const Palette* palette = Desktop().colors.palette.get();
    if (!palette) return;
    const LogicalPalette* previous = dc.SelectPalette(&palette->Handle());
    dc.RealizePalette();
    SetTextBackground(dc, GetSysColor(COLOR_BTNFACE));
    if (viewer) viewer->Paint(dc, erase, area);
    else DrawTextAt(dc, 20, 20, "Format Not Supported");
    dc.SelectPalette(previous);
}

void MainWindow::OnLButtonDown(WParam, Point point) {
    if (leftDragging || RightDragging || !viewer) return;
    Rect preview;
    if (!Inside(viewer->GetPreviewRect(preview), point)) return;
    if (viewer->OnPreviewClick(point)) return;
    if (!GetCapture()) SetCapture(hwnd);
    leftDragging = true;
    lastDragPoint = point;
}

void MainWindow::OnLButtonUp(WParam, Point) {
    if (!leftDragging) return;
    ReleaseCapture();
    leftDragging = false;
}

// Starts a turn. No start point is stored, because the direction follows from the pointer's
// position alone and not from the distance moved.
void MainWindow::OnRButtonDown(WParam, Point point) {
    if (leftDragging || RightDragging || !viewer) return;
    Rect preview;
    if (!Inside(viewer->GetPreviewRect(preview), point)) return;
    if (!GetCapture()) SetCapture(hwnd);
    RightDragging = true;
}

void MainWindow::OnRButtonUp(WParam, Point) {
    if (!RightDragging) return;
    ReleaseCapture();
    RightDragging = false;
    // The viewer may have been replaced while the button was held.
    if (!viewer) return;
    // During the drag only the direction changes; the frame and detail lists are brought up to
    // date once, on release.
    viewer->FillFrameList();
    viewer->UpdateDetailList();
    UpdateStepLabels();
    Refresh();
}

void MainWindow::OnMouseMove(WParam, Point point) {
    if (leftDragging && viewer) {
        // Pixels on screen are turned into picture units, so the picture stays under the pointer:
        // 30 pixels at zoom 2 move it by 15.
        PanX += (point.x - lastDragPoint.x) / ZoomFactor;
        PanY += (point.y - lastDragPoint.y) / ZoomFactor;
        // Each move adds only the distance since the last one.
        lastDragPoint = point;
        RedrawPreview();
    }
    if (RightDragging && viewer) {
        Rect preview;
        viewer->GetPreviewRect(preview);
        const int d = DirectionFromPoint(point, preview, viewer->GetDirectionCount());
        ComboBoxControl directions(this, DirectionListId);
        // Has to be read before Select changes the selection.
        const bool turned = directions.GetSelection() != d;
        directions.Select(d);
        viewer->SetDirection(d, 0);
        if (turned) {
            // The information pane shows the direction too.
            UpdateStepLabels();
            Invalidate(true);
        } else {
            InvalidateRect(hwnd, &preview, false);
        }
        UpdateWindow(hwnd);
    }
}

}  // namespace kq
