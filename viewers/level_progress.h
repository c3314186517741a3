#pragma once
// The modeless progress box (template 1639) shown while a level's tiles
// load: a map steps its bar through TileLoadProgress while the object lives.
#include <memory>

#include "level/ds1_file.h"
#include "ui/dialog_window.h"

namespace kq {

inline constexpr int ProgressTemplate = 1639;
inline constexpr int ProgressBarId = 1090;

class LevelProgress final : public TileLoadProgress {
public:
    LevelProgress(Window* owner, const char* title);
    ~LevelProgress() override;
    LevelProgress(const LevelProgress&) = delete;
    LevelProgress& operator=(const LevelProgress&) = delete;

    // 0 when the box could not be made.
    Hwnd Bar() const { return bar_; }

    // The bar's range 0 to `steps`, step 1, at 0; then one step.
    void Start(int steps) override;
    void Step() override;

private:
    std::unique_ptr<DialogWindow> dialog_;
    Hwnd bar_ = 0;
};

}  // namespace kq
