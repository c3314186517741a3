/*
 * Routes message boxes to one process-wide service and describes the button sets. ShowMessage
 * packs its arguments into a request and passes it to whichever service is current at that moment,
 * falling back to the one that prints to stderr.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace kq {

namespace {
StderrMessageBoxService DefaultService;
// Not owned: whoever installs a service must keep it alive until another, or null, is set.
MessageBoxService* Current = nullptr;
}  // namespace

// The order is the order on screen, and the first entry must agree with FirstButton below.
std::vector<MessageButtonChoice> MessageButtonChoices(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok: return {{"OK", MessageResult::Ok}};
    case MessageButtons::OkCancel: return {{"OK", MessageResult::Ok}, {"Cancel", MessageResult::Cancel}};
    case MessageButtons::YesNo: return {{"&Yes", MessageResult::Yes}, {"&No", MessageResult::No}};
    case MessageButtons::YesNoCancel:
        return {{"&Yes", MessageResult::Yes}, {"&No", MessageResult::No}, {"Cancel", MessageResult::Cancel}};
    case MessageButtons::RetryCancel: return {{"&Retry", MessageResult::Retry}, {"Cancel", MessageResult::Cancel}};
    }
    // Reached only with a value outside the enumeration; FirstButton answers Ok for the same case.
    return {{"OK", MessageResult::Ok}};
}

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
