/*
 * Ties a DCC animation to the main window and translates between three direction numberings: the
 * display direction of the list, the angle slot from 0 to 31, and the direction in the file.
 * SetDirection has the export source decode, reports what the decoder found and stores the slot in
 * `direction`. Painting later turns that slot into a file direction, so SetDirection has to run
 * before the decoded frames are wanted.
 */
#include "viewers/dcc_viewer.h"

#include <string>

#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "sprites/dcc_to_dc6.h"
#include "platform/window_manager.h"
#include "ui/dialog_window.h"
#include "ui/fault_box.h"
#include "viewers/format_text.h"
#include "viewers/view_state.h"

namespace kq {

DccViewer::DccViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                     int fileSize_)
    : Viewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    busy = 1;
    const std::uint32_t size = fileBytes && fileSize > 0 ? static_cast<std::uint32_t>(fileSize) : 0;
    resource.reset(new DccFile(filePath, fileBytes, size, 0));
    // A fault is only reported; construction goes on, so the other methods must cope with a file
    // without directions.
    if (const auto fault = resource->FileFault()) ShowFault(*fault);
    exportSource_ = DccExportSource(resource.get(), DrawingColors{});
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_ENABLED);
    busy = 0;
}

DccViewer::~DccViewer() {
    busy = 1;
    ListResetContent(MainControl(DetailListId));
    resource.reset();
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
    busy = 0;
}

int DccViewer::GetDirectionCount() { return resource ? resource->GetDirectionCount() : 0; }

int DccViewer::GetFrameCount() { return resource ? resource->GetFramesPerDirection() : 0; }

int DccViewer::SlotOf(int displayDirection) const {
    const int count = resource ? resource->GetDirectionCount() : 0;
    if (count <= 0) return 0;
    // Spreads the directions evenly over 32 slots: with 8 directions, display direction 3 becomes
    // 3 * 32 / 8 = 12. The remainder wraps 8 of 8 back to slot 0.
    return (displayDirection * 32 / count) % 32;
}

// `direction` already holds a slot and must not go through SlotOf again: with 8 directions, slot
// 12 would become 48 % 32 = 16.
int DccViewer::CurrentFileDirection() const { return resource ? resource->FileDirectionOf(direction) : -1; }

int DccViewer::FileDirectionOfDisplay(int displayDirection) const {
    // No selection (-1) has no direction either.
    if (!resource || displayDirection < 0) return -1;
    return resource->FileDirectionOf(SlotOf(displayDirection));
}

void DccViewer::SetDirection(int displayDirection, int reload) {
    busy = 1;
    const DccDecodeNotes notes = exportSource_.SetDirection(displayDirection, reload);
    // A direction left without frames is said first; the empty PixelMask
    // stream once per decoding, however many cells took mask 15 for it.
    if (notes.fault && notes.fault->severity == FaultSeverity::Error) ShowFault(*notes.fault);
    // Independent of the fault above, so one call can show both messages.
    if (notes.nullPixelMask) ShowMessage("Null PixelMaskSize", "Notice");
    busy = 0;
    // Stores the slot, not the argument, as CurrentFileDirection and the preview expect.
    direction = exportSource_.Slot();
}

void DccViewer::FillFrameList() { FillFrameListKeepingSelection(); }

Status DccViewer::SaveNative(const char* path, const char* extension) {
    busy = 1;
    Status saved = exportSource_.SaveNative(path, extension);
    busy = 0;
    return saved;
}

}  // namespace kq
