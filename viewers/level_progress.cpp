/*
 * Shows tile loading as a progress bar in a box of its own; without the bar, Start and Step do
 * nothing.
 */
#include "viewers/level_progress.h"

#include "platform/window_manager.h"

namespace kq {

LevelProgress::LevelProgress(Window* owner, const char* title)
    : dialog_(std::make_unique<DialogWindow>(owner, ProgressTemplate, title)) {
    // If Create fails, bar_ stays 0, which the methods below test.
    if (dialog_->Create()) bar_ = GetDlgItem(dialog_->hwnd, ProgressBarId);
}

LevelProgress::~LevelProgress() { dialog_.reset(); }

void LevelProgress::Start(int steps) {
    if (!bar_) return;
    ProgressSetRange(bar_, 0, steps);
    ProgressSetStep(bar_, 1);
    ProgressSetPos(bar_, 0);
}

void LevelProgress::Step() {
    if (bar_) ProgressStepIt(bar_);
}

}  // namespace kq
