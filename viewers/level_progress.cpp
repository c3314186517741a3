#include "viewers/level_progress.h"

#include "level/level_state.h"
#include "platform/window_manager.h"

namespace kq {

LevelProgress::LevelProgress(Window* owner, const char* title)
    : dialog_(std::make_unique<DialogWindow>(owner, ProgressTemplate, title)) {
    if (dialog_->Create()) bar_ = GetDlgItem(dialog_->hwnd, ProgressBarId);
    ActiveProgressBar = bar_;
}

LevelProgress::~LevelProgress() {
    ActiveProgressBar = 0;
    dialog_.reset();
}

}  // namespace kq
