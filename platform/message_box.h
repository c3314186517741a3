#pragma once
// The message-box service: every user-facing report of the system goes
// through here, so format code works the same in the desktop program, the
// command-line companion and the tests.
#include <string>
#include <string_view>
#include <vector>

namespace kq {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

// Button results keep the Win32 values (IDOK, IDCANCEL, ...).
enum class MessageResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual MessageResult Show(const MessageBoxRequest& request) = 0;
};

// The first button of a button set: what a box answers when nobody chooses.
MessageResult FirstButton(MessageButtons buttons);

// A button set's buttons from left to right: each caption ("&" before the
// letter Alt reaches) with the result it gives.
struct MessageButtonChoice {
    const char* caption;
    MessageResult result;
};
std::vector<MessageButtonChoice> MessageButtonChoices(MessageButtons buttons);

// Process-wide current service; null restores the command-line service.
void SetMessageBoxService(MessageBoxService* service);
MessageBoxService& CurrentMessageBoxService();

MessageResult ShowMessage(std::string_view text, std::string_view caption,
                          MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok);

// Prints "caption: text" to stderr and answers with the first button.
class StderrMessageBoxService final : public MessageBoxService {
public:
    MessageResult Show(const MessageBoxRequest& request) override;
};

}  // namespace kq
