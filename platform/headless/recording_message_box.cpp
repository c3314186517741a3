/*
 * Records the request before looking for an answer, so a box with nothing queued is recorded too.
 */
#include "platform/headless/recording_message_box.h"

namespace kq {

MessageResult RecordingMessageBoxService::Show(const MessageBoxRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) return FirstButton(request.buttons);
    MessageResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace kq
