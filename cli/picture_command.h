#pragma once
// What the picture commands (pcx, bmp) share: reading the file quietly, so
// that its problem is said once under the command's name, and writing the
// picture through its own palette, or through the colours the command line
// chose.
#include <string>
#include <string_view>

#include "cli/sprite_command_line.h"
#include "platform/message_box.h"
#include "sprites/dib_bitmap.h"
#include "sprites/palette.h"
#include "sprites/picture_fault.h"

namespace kq::cli {

// Message boxes silenced while it lives: the readers report their problem
// through them, and the command says it itself, once.
class QuietMessages {
public:
    QuietMessages() : before_(CurrentMessageBoxService()) { SetMessageBoxService(&silent_); }
    ~QuietMessages() { SetMessageBoxService(&before_); }
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;

private:
    class Silent final : public MessageBoxService {
    public:
        MessageResult Show(const MessageBoxRequest& request) override { return FirstButton(request.buttons); }
    };
    Silent silent_;
    MessageBoxService& before_;
};

// Reports the problem on stderr under the command's name; StatusFailed when
// there is one, else StatusOk.
int ReportProblem(std::string_view command, const PictureProblem& problem, const std::string& kind,
                  const std::string& name);

// Writes the picture as a PPM: 8-bit pixels through `own` (null: the chosen
// colours), 32-bit pixels as they are, or, when `matchChosen`, as the
// nearest colours of the chosen palette. Returns the exit status.
int WritePictureIn(std::string_view command, const std::string& output, const DibBitmap& picture, const Palette* own,
                   bool matchChosen);

}  // namespace kq::cli
