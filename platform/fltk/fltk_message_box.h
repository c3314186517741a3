#pragma once
// Message boxes of the desktop program as modal FLTK dialogs.
#include "platform/message_box.h"

namespace kq {

// Shows the caption as window title, the icon as a letter badge and the
// buttons in Win32 order with the first one as default; Escape or closing
// the window answers Cancel, or the last button of a set without Cancel.
class FltkMessageBoxService final : public MessageBoxService {
public:
    MessageResult Show(const MessageBoxRequest& request) override;
};

}  // namespace kq
