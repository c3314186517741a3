#include "platform/message_box.h"

#include <cstdio>

namespace kq {

namespace {
StderrMessageBoxService DefaultService;
MessageBoxService* Current = nullptr;
}  // namespace

MessageResult FirstButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel: return MessageResult::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return MessageResult::Yes;
    case MessageButtons::RetryCancel: return MessageResult::Retry;
    }
    return MessageResult::Ok;
}

void SetMessageBoxService(MessageBoxService* service) { Current = service; }

MessageBoxService& CurrentMessageBoxService() { return Current ? *Current : DefaultService; }

MessageResult ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                          MessageButtons buttons) {
    return CurrentMessageBoxService().Show(
        MessageBoxRequest{std::string(text), std::string(caption), icon, buttons});
}

MessageResult StderrMessageBoxService::Show(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return FirstButton(request.buttons);
}

}  // namespace kq
