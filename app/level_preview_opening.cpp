// The main window's level preview window: opened by "Preview" (1089) while a
// level map is shown, replaced when pressed again, and handed every viewer
// the main window opens so that it always shows the current level.
#include "app/main_window.h"
#include "viewers/level_view.h"
#include "platform/window_manager.h"
#include "viewers/view_state.h"

namespace kq {

void MainWindow::OpenLevelPreview() {
    // The main window owns the preview object (and deletes it at the latest
    // when it goes itself), so that a preview still open at exit is freed.
    delete LevelPreviewWindow;
    LevelPreviewWindow = nullptr;
    auto* view = new LevelView(this);
    LevelPreviewWindow = view;
    if (!view->Create()) {
        LevelPreviewWindow = nullptr;
        delete view;
        return;
    }
    view->SetViewer(viewer);
    ShowWindow(view->hwnd, SW_SHOWNORMAL);
}

void MainWindow::HandLevelPreviewTheViewer() {
    auto* view = dynamic_cast<LevelView*>(LevelPreviewWindow);
    // A preview the user closed keeps no level.
    if (view && view->hwnd) view->SetViewer(viewer);
}

}  // namespace kq
