/*
 * Ties a DC6 sprite file to the main window's menu, Preview button and lists. The constructor
 * wraps its own copy of the bytes in a Dc6File and gives the export source a raw pointer to it,
 * and frame counts, page mode and saving are then answered by that source. Directions arrive in
 * display order and are turned into file order only where a frame is looked up. The destructor
 * gives back the menu and button state the constructor took, and busy is raised around both and
 * around opening a preview.
 */
#include "viewers/dc6_viewer.h"

#include <cstring>

#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "platform/window_manager.h"
#include "ui/dialog_window.h"
#include "ui/fault_box.h"
#include "ui/window_allocation.h"
#include "viewers/preview_window.h"
#include "viewers/view_state.h"

namespace kq {

namespace {

// Returns the block as AllocBlock gave it, null included. The size test keeps memcpy away from a
// null source, since the constructor passes size 0 with null bytes.
MemBlock CopyBytes(const std::uint8_t* bytes, std::uint32_t size) {
    MemBlock copy = AllocBlock(size);
    if (copy && size > 0) std::memcpy(copy.get(), bytes, size);
    return copy;
}

}  // namespace

Dc6Viewer::Dc6Viewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                     int fileSize_)
    : Viewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    busy = 1;
    // Without the sign test a size of -1 would turn into 4294967295.
    const std::uint32_t size = fileBytes && fileSize > 0 ? static_cast<std::uint32_t>(fileSize) : 0;
    resource.reset(new Dc6File(CopyBytes(fileBytes, size), size, filePath));
    if (const auto problem = resource->FileFault()) ShowFault(*problem);
    // Needs the resource in place, because the table is chosen by its direction count.
    directionOrder = DirectionOrderFor(GetDirectionCount());
    exportSource_ = Dc6ExportSource(resource.get(), DrawingColors{});
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_ENABLED);
    const Hwnd button = MainControl(PreviewButtonId);
    // From here a click arrives as Dc6PreviewButtonId, which OnCommand handles. The handle is
    // fetched before the change, as the old number no longer finds the button afterwards.
    SetDlgCtrlID(button, Dc6PreviewButtonId);
    EnableWindow(button, true);
    busy = 0;
}

Dc6Viewer::~Dc6Viewer() {
    busy = 1;
    resource.reset();
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
    // The button still carries the number set by the constructor, so it is looked up by that one
    // before the old number returns.
    const Hwnd button = MainControl(Dc6PreviewButtonId);
    EnableWindow(button, false);
    SetDlgCtrlID(button, PreviewButtonId);
    delete previewWindow;
    previewWindow = nullptr;
    busy = 0;
}

int Dc6Viewer::GetDirectionCount() { return resource ? resource->GetDirectionCount() : 0; }

int Dc6Viewer::GetFrameCount() { return exportSource_.GetFrameCount(); }

void Dc6Viewer::SetDirection(int displayDirection, int) {
    direction = displayDirection;
    exportSource_.SetDirection(displayDirection);
}

void Dc6Viewer::SetPageMode(int flag) {
    // The export source needs the flag too, because GetFrameCount asks it whether to count pages
    // or frames.
    Viewer::SetPageMode(flag);
    exportSource_.SetPageMode(flag);
}

int Dc6Viewer::FileDirectionOf(int displayDirection) const {
    return FileDirection(directionOrder, resource ? resource->GetDirectionCount() : 0, displayDirection);
}

int Dc6Viewer::AbsoluteFrame(int fileDirection, int frame) const {
    if (!resource) return -1;
    const int blocks = resource->GetFramesPerDirection();
    // Both parts are checked separately: with 8 frames per direction, direction 2, frame 3 is 19,
    // but frame 8 of direction 0 would otherwise pass as the first frame of direction 1.
    if (fileDirection < 0 || fileDirection >= resource->GetDirectionCount() || frame < 0 || frame >= blocks)
        return -1;
    return fileDirection * blocks + frame;
}

void Dc6Viewer::OnCommand(WParam wParam, LParam lParam) {
    if (LoWord(wParam) == Dc6PreviewButtonId) {
        busy = 1;
        delete previewWindow;
        // The pointer is kept even when Create fails; the next click or the destructor deletes the
        // object.
        previewWindow = NewWindowObject<PreviewWindow>("Preview", filePath, paletteChoice);
        if (previewWindow && previewWindow->Create()) ShowWindow(previewWindow->hwnd, SW_SHOWNORMAL);
        busy = 0;
    }
    Viewer::OnCommand(wParam, lParam);
}

Status Dc6Viewer::SaveNative(const char* path, const char* extension) { return exportSource_.SaveNative(path, extension); }

}  // namespace kq
