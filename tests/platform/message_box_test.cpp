/*
 * Checks two message box services that need no window. The first test puts a recorder in the place
 * of the current service for one scope, so that calls to ShowMessage land in its list, and then
 * reads that list back. The second calls the stderr service directly and compares what it printed.
 */
#include <gtest/gtest.h>

#include "platform/headless/recording_message_box.h"
#include "platform/message_box.h"

namespace kq {
namespace {

TEST(MessageBoxes, RecorderAnswersFromItsQueueThenWithTheFirstButton) {
    MessageBoxService* before = &CurrentMessageBoxService();
    {
        ScopedRecordingMessageBoxes boxes;
        boxes->QueueAnswer(MessageResult::No);
        EXPECT_EQ(ShowMessage("Save?", "Notice", MessageIcon::Question, MessageButtons::YesNoCancel),
                  MessageResult::No);
        // The queue held one answer and the first call used it up, so this falls back to Yes, the
        // first button of YesNoCancel.
        EXPECT_EQ(ShowMessage("Again?", "Notice", MessageIcon::Question, MessageButtons::YesNoCancel),
                  MessageResult::Yes);
        EXPECT_EQ(ShowMessage("Cannot open MPQ files", "Error"), MessageResult::Ok);
        EXPECT_EQ(ShowMessage("Retry?", "Error", MessageIcon::Warning, MessageButtons::RetryCancel),
                  MessageResult::Retry);

        ASSERT_EQ(boxes->Shown().size(), 4u);
        const MessageBoxRequest& first = boxes->Shown()[0];
        EXPECT_EQ(first.text, "Save?");
        EXPECT_EQ(first.caption, "Notice");
        EXPECT_EQ(first.icon, MessageIcon::Question);
        EXPECT_EQ(first.buttons, MessageButtons::YesNoCancel);
        // The third call passed no icon or buttons, so these are ShowMessage's defaults.
        EXPECT_EQ(boxes->Shown()[2].icon, MessageIcon::None);
        EXPECT_EQ(boxes->Shown()[2].buttons, MessageButtons::Ok);
    }
    // Leaving the scope must bring back the very same service object, hence the comparison of
    // addresses.
    EXPECT_EQ(&CurrentMessageBoxService(), before);
}

TEST(MessageBoxes, StderrServicePrintsCaptionAndText) {
    StderrMessageBoxService service;
    testing::internal::CaptureStderr();
    MessageResult result = service.Show({"Cannot open MPQ files", "Error", MessageIcon::None, MessageButtons::OkCancel});
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "Error: Cannot open MPQ files\n");
    EXPECT_EQ(result, MessageResult::Ok);
}

}  // namespace
}  // namespace kq
