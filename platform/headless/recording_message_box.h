#pragma once
// Headless message boxes: every box is recorded, and answers come from a
// queue the test fills (the first button once the queue is empty).
#include <deque>
#include <vector>

#include "platform/message_box.h"

namespace kq {

class RecordingMessageBoxService final : public MessageBoxService {
public:
    MessageResult Show(const MessageBoxRequest& request) override;

    void QueueAnswer(MessageResult answer) { answers_.push_back(answer); }
    const std::vector<MessageBoxRequest>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); answers_.clear(); }

private:
    std::vector<MessageBoxRequest> shown_;
    std::deque<MessageResult> answers_;
};

// Installs a recording service for the lifetime of the object.
class ScopedRecordingMessageBoxes {
public:
    ScopedRecordingMessageBoxes() : previous_(&CurrentMessageBoxService()) { SetMessageBoxService(&service_); }
    ~ScopedRecordingMessageBoxes() { SetMessageBoxService(previous_); }
    ScopedRecordingMessageBoxes(const ScopedRecordingMessageBoxes&) = delete;
    ScopedRecordingMessageBoxes& operator=(const ScopedRecordingMessageBoxes&) = delete;

    RecordingMessageBoxService& operator*() { return service_; }
    RecordingMessageBoxService* operator->() { return &service_; }

private:
    RecordingMessageBoxService service_;
    MessageBoxService* previous_;
};

}  // namespace kq
