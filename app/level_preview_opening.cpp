// The main window's level preview window: opened by "Preview" (1089) while a
// level map is shown, replaced when pressed again, and handed every viewer
// the main window opens so that it always shows the current level.
#include "app/main_window.h"
#include "level/level_view.h"
#include "platform/window_manager.h"
#include "ui/window_allocation.h"
#include "viewers/view_state.h"

namespace kq {

void MainWindow::OpenLevelPreview() {
    if (LevelPreviewWindow) {
        Window* old = LevelPreviewWindow;
        LevelPreviewWindow = nullptr;
        if (old->hwnd) DestroyWindow(old->hwnd);
    }
    LevelView* view = NewWindowObject<LevelView>(this);
    if (!view) return;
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
    if (auto* view = dynamic_cast<LevelView*>(LevelPreviewWindow)) view->SetViewer(viewer);
}

}  // namespace kq
