#pragma once
// The modeless progress box (template 1639) shown while a level's tiles
// load: its bar is ActiveProgressBar while the object lives.
#include <memory>

#include "ui/dialog_window.h"

namespace kq {

inline constexpr int ProgressTemplate = 1639;
inline constexpr int ProgressBarId = 1090;

class LevelProgress {
public:
    LevelProgress(Window* owner, const char* title);
    ~LevelProgress();
    LevelProgress(const LevelProgress&) = delete;
    LevelProgress& operator=(const LevelProgress&) = delete;

    // 0 when the box could not be made.
    Hwnd Bar() const { return bar_; }

private:
    std::unique_ptr<DialogWindow> dialog_;
    Hwnd bar_ = 0;
};

}  // namespace kq
