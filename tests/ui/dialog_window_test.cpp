// Dialogs: built from templates, their life cycle, OK / Cancel / close in
// modeless and modal use, and the notifications of their controls.
#include "ui/dialog_window.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_windows.h"
#include "tests/ui/call_log.h"
#include "tests/ui/every_control_dialog.h"
#include "ui/window_allocation.h"

namespace kq {
namespace {

using namespace test;

// Each test gets its own instance, with the template registered again. A dialog declared as a
// local of a test body is destroyed before hw, which belongs to the fixture and lasts until the
// test is over.
class DialogTest : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so hw already exists here although it is
    // declared further down.
    DialogTest() { RegisterEveryControlTemplate(); }

    // The dialog created modeless, its start-up calls forgotten.
    Hwnd Open(LoggingDialog& dialog) {
        const Hwnd h = dialog.Create();
        // Messages that creation left in the queue are dispatched before the log is cleared. The
        // other way round, their calls would turn up among those a test compares in full.
        hw.Pump();
        dialog.log.clear();
        return h;
    }

    HeadlessWindows hw;
};

TEST_F(DialogTest, EveryControlOfTheTemplateIsInItsPlace) {
    LoggingDialog dialog(nullptr, EveryControlTemplate, "Title given");
    const Hwnd h = dialog.Create();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(dialog.hwnd, h);
    EXPECT_EQ(GetWindowText(h), "Title given");
    // Client edges are inclusive: 420 * 1.5 is 630 pixels, so the last column is 629, and 352 *
    // 1.625 is 572, so the last row is 571.
    EXPECT_EQ(GetClientRect(h).right, 629);   // 420 units
    EXPECT_EQ(GetClientRect(h).bottom, 571);  // 352 units
    // Pixels from dialog units by hand: x * 1.5, y * 1.625.
    struct Expected {
        int id;
        ControlKind kind;
        Rect rect;
    };
    // Right and bottom are inclusive here too. The static control of 40 by 8 units at 4, 8 starts
    // at 6, 13 and measures 60 by 13 pixels, which ends it at 65, 25. Products that are not whole
    // go to the nearest pixel: the check box's y of 257 units is 417.625 and becomes 418.
    const Expected controls[] = {
        {StaticId, ControlKind::Static, {6, 13, 65, 25}},
        {FrameId, ControlKind::Frame, {9, 151, 314, 408}},
        {IDOK, ControlKind::PushButton, {87, 172, 161, 194}},
        {IDCANCEL, ControlKind::PushButton, {186, 172, 260, 194}},
        {CheckId, ControlKind::CheckBox, {9, 418, 59, 435}},
        {RadioId, ControlKind::RadioButton, {321, 507, 365, 532}},
        {GroupId, ControlKind::GroupBox, {3, 0, 152, 64}},
        {EditId, ControlKind::Edit, {522, 520, 581, 545}},
        {SpinId, ControlKind::UpDown, {585, 520, 608, 545}},
        {ComboId, ControlKind::ComboBox, {6, 442, 314, 532}},
        {ListId, ControlKind::ListBox, {321, 351, 614, 441}},
        {ViewId, ControlKind::ListView, {12, 13, 338, 168}},
        {ProgressId, ControlKind::Progress, {15, 39, 164, 51}},
    };
    for (const Expected& e : controls) {
        DialogControl control(&dialog, e.id);
        // A missing control has to stop the test, because the record looked up for this handle is
        // dereferenced below.
        ASSERT_NE(control.hwnd, 0u) << e.id;
        EXPECT_EQ(GetParent(control.hwnd), h);
        EXPECT_EQ(FindWindowRecord(control.hwnd)->kind, e.kind) << e.id;
        EXPECT_EQ(RectText(GetWindowRect(control.hwnd)), RectText(e.rect)) << e.id;
    }
    DialogControl label(&dialog, StaticId);
    EXPECT_EQ(label.Text(), "Direction");
    // Move keeps the size.
    label.Move(100, 200);
    // The label is 60 by 13 pixels, so at 100, 200 its inclusive edges are 100 + 60 - 1 = 159 and
    // 200 + 13 - 1 = 212.
    EXPECT_EQ(RectText(GetWindowRect(label.hwnd)), "100,200,159,212");
}

TEST_F(DialogTest, InitialisationSetsTheTitleThenFillsTheControls) {
    LoggingDialog dialog(nullptr, EveryControlTemplate, "Title given");
    ASSERT_NE(dialog.Create(), 0u);
    // The argument of TransferData is the direction: 0 fills the controls from the data, 1, logged
    // when OK is pressed, takes the data back.
    EXPECT_EQ(dialog.log, (CallLog{"OnInitDialog", "TransferData 0"}));
    EXPECT_FALSE(dialog.modal);
    EXPECT_TRUE(CommonControlsReady());

    // A null title leaves the caption that came with the template, while a given title replaces
    // it.
    LoggingDialog untitled(nullptr, EveryControlTemplate, nullptr);
    ASSERT_NE(untitled.Create(), 0u);
    EXPECT_EQ(GetWindowText(untitled.hwnd), "Template caption");
}

// Each log entry holds the control's id, the notification code and the control's handle, in that
// order. The whole log is compared, so an extra or a repeated notification fails the test as
// surely as a missing one.
TEST_F(DialogTest, NotificationsReachOnCommandWithTheirCodes) {
    LoggingDialog dialog(nullptr, EveryControlTemplate, "d");
    const Hwnd h = Open(dialog);
    ListBoxControl list(&dialog, ListId);
    // Filling the lists from code raises no notification, which is why these additions have no
    // entry in the expected log.
    list.AddString("first");
    list.AddString("second");
    ComboBoxControl combo(&dialog, ComboId);
    combo.AddString("only");
    // The handle is part of each entry and is known only at run time, so the expected text is put
    // together from a lookup.
    const auto id = [&](int control) { return std::to_string(GetDlgItem(h, control)); };

    hw.Click(h, CheckId);
    hw.Select(h, ListId, 1);
    hw.DoubleClick(h, ListId, 0);
    hw.Type(h, EditId, "12");
    hw.Select(h, ComboId, 0);
    // Entry 0 is already selected at this point, yet the double click is still expected to report
    // a selection change, code 1, before its own code 2.
    hw.DoubleClick(h, ComboId, 0);
    hw.Pump();
    EXPECT_EQ(dialog.log, (CallLog{
                              "OnCommand 103 0 " + id(CheckId),    // button click
                              "OnCommand 109 1 " + id(ListId),     // selection change
                              "OnCommand 109 1 " + id(ListId),     // a double click selects first
                              "OnCommand 109 2 " + id(ListId),     // double click
                              "OnCommand 106 768 " + id(EditId),   // edit change 0x300
                              "OnCommand 108 1 " + id(ComboId),    // combo selection change
                              "OnCommand 108 1 " + id(ComboId),    //
                              "OnCommand 108 2 " + id(ComboId),    // double click in a simple combo
                          }));
}

// OnOK runs before the data is taken back, and neither ends a modeless dialog: the window and the
// object's handle both outlive the click.
TEST_F(DialogTest, OkInAModelessDialogTakesTheDataBackAndStaysOpen) {
    LoggingDialog dialog(nullptr, EveryControlTemplate, "d");
    const Hwnd h = Open(dialog);
    hw.Click(h, IDOK);
    hw.Pump();
    EXPECT_EQ(dialog.log, (CallLog{"OnCommand 1 0 " + std::to_string(GetDlgItem(h, IDOK)), "OnOK", "TransferData 1"}));
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(dialog.hwnd, h);
}

TEST_F(DialogTest, CancelInAModelessDialogPostsCloseWhichDestroysIt) {
    LoggingDialog dialog(nullptr, EveryControlTemplate, "d");
    const Hwnd h = Open(dialog);
    hw.Click(h, IDCANCEL);
    // The limit of one message stops the pump between the two halves of cancelling, so the state
    // after OnCancel and before WM_CLOSE can be examined.
    EXPECT_EQ(hw.Pump({}, 1), 1);  // the command alone
    ASSERT_EQ(dialog.log.size(), 2u);
    EXPECT_EQ(dialog.log[1], "OnCancel");
    EXPECT_TRUE(IsWindow(h));
    Msg next;
    // Passing false leaves the message in the queue. Removing it here would keep the next pump
    // from closing the dialog.
    ASSERT_TRUE(PeekMessage(next, false));
    EXPECT_EQ(next.hwnd, h);
    EXPECT_EQ(next.message, WM_CLOSE);

    hw.Pump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(dialog.hwnd, 0u);
    EXPECT_EQ(dialog.log.back(), "OnDestroy");
}

// The close box and the Cancel button both end in OnDestroy, but closing skips OnCancel. Code that
// must run in both cases therefore belongs in OnDestroy.
TEST_F(DialogTest, TheCloseBoxDestroysAModelessDialogWithoutCancel) {
    LoggingDialog dialog(nullptr, EveryControlTemplate, "d");
    const Hwnd h = Open(dialog);
    InputClose(h);
    hw.Pump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(dialog.log, (CallLog{"OnDestroy"}));
}

// A plain window with both flags set posts a request for its own deletion when it is destroyed. A
// dialog with the same flags leaves destroyed false and posts nothing, so its creator keeps
// ownership and deletes it.
TEST_F(DialogTest, ADialogNeverAsksTheLoopToDeleteIt) {
    auto* dialog = NewWindowObject<LoggingDialog>(nullptr, EveryControlTemplate, "d");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->heapAllocated);
    EXPECT_TRUE(dialog->selfDeleting);
    const Hwnd h = dialog->Create();
    DestroyWindow(h);
    EXPECT_EQ(dialog->hwnd, 0u);
    EXPECT_EQ(GetWindowUserData(h), 0);
    EXPECT_FALSE(dialog->destroyed);
    int threadMessages = 0;
    // Messages without a window are thread messages, the kind a deletion request would be. This
    // processor counts them and dispatches nothing.
    hw.Pump([&](const Msg& msg) { threadMessages += msg.hwnd == 0; });
    EXPECT_EQ(threadMessages, 0);
    delete dialog;
}

// The destructor takes the window down with the object, so no live window is left pointing at
// freed memory.
TEST_F(DialogTest, DeletingALiveDialogDestroysItsWindow) {
    auto* dialog = new LoggingDialog(nullptr, EveryControlTemplate, "d");
    const Hwnd h = dialog->Create();
    ASSERT_TRUE(IsWindow(h));
    delete dialog;
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(DialogTest, ADialogPaintsThroughThePaintSequence) {
    CallLog log;
    LoggingPaintObserver observer(log);
    LoggingDialog dialog(nullptr, EveryControlTemplate, "d");
    const Hwnd h = Open(dialog);
    // Open clears the dialog's own log but not this one, which may still hold the painting done at
    // start-up.
    log.clear();
    InvalidateRect(h, nullptr, false);
    hw.Pump();
    // The observer and the dialog write to separate logs, so this shows the order within each but
    // not between them. A null rectangle invalidates the whole client area, hence 0,0 to 629,571.
    EXPECT_EQ(log, (CallLog{"BeforePaint 0,0,629,571", "AfterPaint 0,0,629,571"}));
    EXPECT_EQ(dialog.log, (CallLog{"Paint 0,0,629,571", "PaintOver 0,0,629,571"}));
}

// One way of ending a modal dialog: the input to give it, the code DoModal must return and the
// calls expected on the way. A plain function pointer is enough for act because the lambdas passed
// to it capture nothing.
struct ModalCase {
    const char* name;
    void (*act)(Hwnd dialog);
    int code;
    CallLog calls;  // commands and painting left out
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the raw bytes of the structure.
void PrintTo(const ModalCase& c, std::ostream* out) { *out << c.name; }

class ModalDialogTest : public DialogTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalDialogTest, DoModalAnswersTheEndCode) {
    const ModalCase& c = GetParam();
    Window owner(nullptr, "owner", false);
    ASSERT_NE(owner.Create(), 0u);
    LoggingDialog dialog(&owner, EveryControlTemplate, "modal");
    // Both variables start with the value that fails the checks below, so an idle callback that
    // did not run cannot go unnoticed.
    Hwnd seen = 0;
    bool ownerEnabled = true;
    // DoModal does not return until the dialog has ended, so the input is arranged beforehand and
    // given from inside its loop. The handle is saved there too, because the object's own is zero
    // again afterwards.
    hw.Backend().WhenIdle([&] {
        seen = dialog.hwnd;
        ownerEnabled = IsWindowEnabled(owner.hwnd);
        EXPECT_TRUE(dialog.modal);
        c.act(dialog.hwnd);
    });
    EXPECT_EQ(dialog.DoModal(), c.code);
    EXPECT_NE(seen, 0u);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(dialog.hwnd, 0u);
    EXPECT_FALSE(dialog.modal);
    CallLog calls;
    // Comparing from position 0 makes rfind a prefix test, so "Paint" drops the PaintOver entries
    // as well.
    for (const std::string& call : dialog.log)
        if (call.rfind("OnCommand", 0) != 0 && call.rfind("Paint", 0) != 0) calls.push_back(call);
    EXPECT_EQ(calls, c.calls);
}

// OK alone takes the data back and returns 1; the other three return 2. Cancel and Escape pass
// through OnCancel, whereas the close box goes straight to OnDestroy. The last lambda turns each
// case's name into part of the test's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    EndCodes, ModalDialogTest,
    ::testing::Values(
        ModalCase{"Ok", [](Hwnd d) { InputClick(GetDlgItem(d, IDOK)); }, 1,
                  {"OnInitDialog", "TransferData 0", "OnOK", "TransferData 1", "OnDestroy"}},
        ModalCase{"Cancel", [](Hwnd d) { InputClick(GetDlgItem(d, IDCANCEL)); }, 2,
                  {"OnInitDialog", "TransferData 0", "OnCancel", "OnDestroy"}},
        ModalCase{"CloseBox", [](Hwnd d) { InputClose(d); }, 2, {"OnInitDialog", "TransferData 0", "OnDestroy"}},
        ModalCase{"Escape", [](Hwnd d) { InputKey(d, VK_ESCAPE, true); }, 2,
                  {"OnInitDialog", "TransferData 0", "OnCancel", "OnDestroy"}}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

// No template is registered under 9998. DoModal reports that with -1, which differs from both end
// codes, while Create reports it with a zero handle. OnInitDialog has not run in either case.
TEST_F(DialogTest, AModalDialogWithoutItsTemplateIsNotShown) {
    LoggingDialog dialog(nullptr, 9998, "none");
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(dialog.log.empty());
    EXPECT_EQ(dialog.Create(), 0u);
}

}  // namespace
}  // namespace kq
