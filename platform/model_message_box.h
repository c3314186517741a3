#pragma once
// Message boxes as dialogs of the window manager model: owned by the active
// window and modal through the model's own loop, so timers keep firing and
// other windows keep painting while one is open, in the dialogs' face, size
// and colours. Without a model, or while a window is being painted (a box
// then would paint that window again inside its own paint), the fallback
// service shows the box.
#include "platform/message_box.h"

namespace kq {

// The template ids the boxes are built under (one more per box open inside
// another).
inline constexpr int MessageBoxTemplateFirst = 0x7E00;

class ModelMessageBoxService final : public MessageBoxService {
public:
    explicit ModelMessageBoxService(MessageBoxService& fallback) : fallback_(fallback) {}
    MessageResult Show(const MessageBoxRequest& request) override;

private:
    MessageBoxService& fallback_;
    int open_ = 0;
};

}  // namespace kq
