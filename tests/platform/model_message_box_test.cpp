// Message boxes as dialogs of the model: owned by the active window, modal
// through the model's loop, so timers and painting go on meanwhile.
#include "platform/font.h"
#include "platform/model_message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_windows.h"
#include "platform/window_manager.h"

namespace kq {
namespace {

// At namespace scope because CountingProc is a plain function with no way to the fixture; SetUp
// zeroes both.
int timerTicks = 0;
int paints = 0;

// Counts and then lets the default handling run, except for WM_PAINT: there the BeginPaint and
// EndPaint pair takes the invalid area as painted, although nothing is drawn.
LResult CountingProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_TIMER) ++timerTicks;
    if (message == WM_PAINT) {
        ++paints;
        PaintStruct ps;
        BeginPaint(hwnd, ps);
        EndPaint(hwnd, ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class ModelMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        timerTicks = paints = 0;
        RegisterClass({"BoxOwner", CountingProc});
        owner = CreateWindowEx(0, "BoxOwner", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 100, 0, 0);
        hw.Pump();
        // Pumping delivered the owner's first paint; dropping it leaves only paints made while a
        // box is open.
        paints = 0;
    }
    HeadlessWindows hw;
    // Declared after hw, whose boxes it takes as the fallback when it is constructed.
    ModelMessageBoxService boxes{hw.Boxes()};
    Hwnd owner = 0;
};

TEST_F(ModelMessageBoxTest, ATimerKeepsFiringAndWindowsPaintWhileABoxIsOpen) {
    ASSERT_TRUE(SetTimer(owner, 1, 50));
    Hwnd box = 0;
    // Show blocks, so the steps are queued first and run one by one as its loop goes idle. The
    // clock reaches 60 and then 120 ms, past a 50 ms period each time, hence at least two ticks.
    hw.Backend().WhenIdle([&] { hw.Backend().AdvanceClock(60); });
    hw.Backend().WhenIdle([&] {
        hw.Backend().AdvanceClock(60);
        InvalidateRect(owner, nullptr, true);
    });
    hw.Backend().WhenIdle([&] {
        box = FindDialogByTemplate(MessageBoxTemplateFirst);
        ASSERT_NE(box, 0u);
        EXPECT_EQ(GetWindowText(box), "Question");
        EXPECT_EQ(GetParent(box), owner);
        EXPECT_FALSE(IsWindowEnabled(owner));  // modal
        // The default button has the focus; Return presses it.
        EXPECT_EQ(GetFocus(), GetDlgItem(box, static_cast<int>(MessageResult::Yes)));
        // The click answers the box and so ends the loop inside Show; it has to be the last step.
        InputClick(GetDlgItem(box, static_cast<int>(MessageResult::No)));
    });
    const MessageResult answer =
        boxes.Show({"Overwrite it?\nThe old copy goes.", "Question", MessageIcon::Question, MessageButtons::YesNo});
    EXPECT_EQ(answer, MessageResult::No);
    EXPECT_GE(timerTicks, 2);
    EXPECT_GE(paints, 1);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(hw.Boxes().Shown().empty()) << "the fallback was not asked";
}

// With OK as the only button there is no Cancel to answer, so Escape gives Ok; Return takes the
// default button, here Retry.
TEST_F(ModelMessageBoxTest, EscapeAnswersCancelOrTheOnlyButton) {
    hw.Backend().WhenIdle([] { InputKey(0, VK_ESCAPE, true); });
    EXPECT_EQ(boxes.Show({"Gone", "Notice", MessageIcon::Warning, MessageButtons::OkCancel}), MessageResult::Cancel);
    hw.Backend().WhenIdle([] { InputKey(0, VK_ESCAPE, true); });
    EXPECT_EQ(boxes.Show({"Done", "Notice", MessageIcon::None, MessageButtons::Ok}), MessageResult::Ok);
    hw.Backend().WhenIdle([] { InputKey(0, VK_RETURN, true); });
    EXPECT_EQ(boxes.Show({"Again?", "Retry", MessageIcon::None, MessageButtons::RetryCancel}), MessageResult::Retry);
}

// A short text under a long caption: the box is as wide as the caption
// needs beside a title bar's icon and buttons, so the title is not cut.
TEST_F(ModelMessageBoxTest, TheBoxIsWideEnoughForItsCaption) {
    for (const char* caption : {"Notice", "Export to DC6", "About 'Korvane Quillet'"}) {
        int width = 0;
        hw.Backend().WhenIdle([&] {
            const Hwnd box = FindDialogByTemplate(MessageBoxTemplateFirst);
            ASSERT_NE(box, 0u);
            // Measured from inside the loop, because the box is gone once Show returns.
            width = RectWidth(GetClientRect(box));
            InputKey(0, VK_RETURN, true);
        });
        boxes.Show({"Ok", caption, MessageIcon::None, MessageButtons::Ok});
        // A caption 80 pixels wide in the dialog font needs a client width of at least 80 * 5 / 4
        // + 130 = 230.
        EXPECT_GE(width, DialogFont().TextWidth(caption) * 5 / 4 + 130) << caption;
    }
}

}  // namespace
}  // namespace kq
