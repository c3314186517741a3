/*
 * Ties the main window's "Save As" item to a picture viewer's lifetime, and gives derived viewers
 * their copy of the loaded bytes.
 */
#include "viewers/picture_viewer.h"

#include <cstring>

#include "platform/window_manager.h"
#include "ui/dialog_window.h"
#include "viewers/view_state.h"

namespace kq {

PictureViewer::PictureViewer(DialogWindow* mainWindow_, std::string_view filePath_, const std::uint8_t* fileBytes_,
                             int fileSize_)
    : Viewer(mainWindow_, filePath_, fileBytes_, fileSize_) {
    directionOrder = DirectionOrderFor(1);
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_ENABLED);
}

PictureViewer::~PictureViewer() {
    if (mainWindow) EnableMenuItem(GetMenu(mainWindow->hwnd), SaveAsCommand, MF_BYCOMMAND | MF_GRAYED);
}

MemBlock PictureViewer::CopyOfBytes() const {
    // A null pointer or a size of 0 or less asks for 0 bytes, so a negative size is never cast.
    return CopyToBlock(fileBytes, fileBytes && fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0);
}

}  // namespace kq
