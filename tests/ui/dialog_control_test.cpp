// The control wrappers: what each kind reads and writes, and a wrapper for
// a control that is not there.
#include "ui/dialog_control.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/headless/headless_windows.h"
#include "tests/ui/call_log.h"
#include "tests/ui/every_control_dialog.h"

namespace kq {
namespace {

using namespace test;

// Gives each test a fresh headless window system and a created dialog holding the controls of the
// template. Tests then attach wrappers to those controls by id.
class ControlTest : public ::testing::Test {
protected:
    ControlTest() {
        // The template has to be registered before Create, which looks it up by its id.
        RegisterEveryControlTemplate();
        dialog.Create();
        // Handles the messages left over from creation, so they do not mix with those a test
        // causes.
        hw.Pump();
    }

    // Declared before the dialog, so it is built first and destroyed last; the dialog needs the
    // window system for its whole life.
    HeadlessWindows hw;
    LoggingDialog dialog{nullptr, EveryControlTemplate, "controls"};
};

TEST_F(ControlTest, AWrapperForAMissingIdHoldsNoHandleAndDoesNothing) {
    // Snapshot for the check at the end that no wrapper below created or destroyed a window.
    const std::vector<Hwnd> before = AllWindows();
    DialogControl generic(&dialog, 9999);
    EXPECT_EQ(generic.hwnd, 0u);
    generic.SetText("text");
    generic.SetInt(5, true);
    generic.Enable(false);
    generic.Move(1, 2);
    // Filled beforehand, so the empty string expected below proves that GetText wrote the
    // terminating zero even without a control.
    std::array<char, 8> buffer{'x', 'y', 'z', 0};
    EXPECT_EQ(generic.GetText(buffer), 0);
    EXPECT_STREQ(buffer.data(), "");
    EXPECT_EQ(generic.GetInt(), 0u);
    EXPECT_EQ(generic.OnNotify(NotifyHeader{}), -1);

    ComboBoxControl combo(&dialog, 9998);
    EXPECT_EQ(combo.AddString("a"), -1);
    EXPECT_EQ(combo.GetSelection(), -1);
    ListBoxControl list(&dialog, 9997);
    EXPECT_EQ(list.AddString("a"), -1);
    // A missing list counts as empty, while adding, reading and searching answer -1.
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetItemText(0, buffer), -1);
    EXPECT_EQ(list.FindPrefix("a"), -1);
    ButtonControl button(&dialog, 9996);
    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(button.IsChecked(), 0);
    ProgressControl bar(&dialog, 9995);
    bar.StepIt();
    ListViewControl view(&dialog, 9994);
    EXPECT_EQ(view.InsertItem("a", 7), -1);
    EXPECT_EQ(view.GetSelectedData(), 0);
    EXPECT_EQ(view.FindSelected(-1), -1);

    // Without a parent window at all, the same.
    DialogControl orphan(nullptr, StaticId);
    EXPECT_EQ(orphan.hwnd, 0u);
    EXPECT_EQ(orphan.Text(), "");

    EXPECT_EQ(AllWindows(), before);
    // The calls above must not have reached a real control by mistake: every window is still
    // enabled, none took the text, and none gained an item.
    for (Hwnd h : AllWindows()) {
        const WindowRecord* r = FindWindowRecord(h);
        EXPECT_TRUE(r->enabled) << r->id;
        EXPECT_NE(r->text, "text") << r->id;
        EXPECT_TRUE(r->items.empty()) << r->id;
    }
}

TEST_F(ControlTest, TheControlPointsAtItsWrapperWhileTheWrapperLives) {
    const Hwnd control = GetDlgItem(dialog.hwnd, ListId);
    {
        ListBoxControl list(&dialog, ListId);
        EXPECT_EQ(list.hwnd, control);
        EXPECT_EQ(list.id, ListId);
        EXPECT_EQ(list.parent, &dialog);
        EXPECT_EQ(WrapperOf(control), &list);
    }
    // The wrapper's destructor has to clear the link, or a later notification would be sent to a
    // dead object.
    EXPECT_EQ(WrapperOf(control), nullptr);
}

TEST_F(ControlTest, AnOwnedFontIsTheControlsUntilTheWrapperGoes) {
    const Hwnd control = GetDlgItem(dialog.hwnd, StaticId);
    const Font* made = nullptr;
    {
        DialogControl label(&dialog, StaticId);
        auto font = std::make_unique<Font>(FontRequest{"Arial", 14});
        // Raw pointer kept for the comparison, because ownership moves to the wrapper on the next
        // line.
        made = font.get();
        label.SetOwnedFont(std::move(font), true);
        EXPECT_EQ(FindWindowRecord(control)->font, made);
    }
    // The wrapper took the font with it, so the control must no longer refer to it.
    EXPECT_EQ(FindWindowRecord(control)->font, nullptr);  // the default font again
}

TEST_F(ControlTest, ButtonReadsCheckedOnlyForTheCheckedState) {
    ButtonControl button(&dialog, CheckId);
    // The indeterminate state is non-zero but does not count as checked, so IsChecked cannot
    // simply return the raw state.
    const std::pair<int, int> cases[] = {{BST_UNCHECKED, 0}, {BST_CHECKED, 1}, {BST_INDETERMINATE, 0}};
    for (auto [state, expected] : cases) {
        button.SetCheck(state);
        EXPECT_EQ(ButtonGetCheck(button.hwnd), state);
        EXPECT_EQ(button.IsChecked(), expected) << state;
    }
}

TEST_F(ControlTest, TextsAndNumbers) {
    DialogControl edit(&dialog, EditId);
    edit.SetText("Palette");
    // Four bytes hold three characters and the zero, so "Palette" is cut to "Pal" and the count
    // excludes the zero.
    std::array<char, 4> small{};
    EXPECT_EQ(edit.GetText(small), 3);  // what fits, with its zero
    EXPECT_STREQ(small.data(), "Pal");

    edit.SetInt(-5, true);
    EXPECT_EQ(edit.Text(), "-5");
    // Unsigned, the same 32 bits of -1 read as 4294967295, which is 2^32 - 1.
    edit.SetInt(-1, false);
    EXPECT_EQ(edit.Text(), "4294967295");

    DialogControl label(&dialog, StaticId);  // a control that takes any text
    // Leading blanks are accepted. Empty text, letters even after digits, a minus sign and values
    // past the unsigned range all read as 0; 4294967296 is the first value too large.
    const std::pair<const char*, unsigned> numbers[] = {
        {"42", 42u}, {"  7", 7u}, {"4294967295", 4294967295u}, {"", 0u}, {"x", 0u},
        {"12a", 0u}, {"-3", 0u},  {"4294967296", 0u},
    };
    for (auto [text, value] : numbers) {
        label.SetText(text);
        EXPECT_EQ(label.GetInt(), value) << '"' << text << '"';
    }

    label.Disable();
    EXPECT_FALSE(IsWindowEnabled(label.hwnd));
    label.Enable(true);
    EXPECT_TRUE(IsWindowEnabled(label.hwnd));
}

TEST_F(ControlTest, ComboBoxSortsSelectsAndCopiesTheSelection) {
    ComboBoxControl combo(&dialog, ComboId);
    EXPECT_EQ(combo.AddString("data\\b.dc6"), 0);
    EXPECT_EQ(combo.AddString("DATA\\A.dc6"), 0);  // sorted without regard to case
    std::array<char, 32> buffer{'k', 'e', 'p', 't', 0};
    // With nothing selected the call returns -1 and leaves the buffer alone, unlike GetText on a
    // missing control, which empties it.
    EXPECT_EQ(combo.GetSelectionText(buffer), -1);
    EXPECT_STREQ(buffer.data(), "kept");
    // The second string was sorted in at index 0 and pushed the first one to index 1.
    combo.Select(1);
    EXPECT_EQ(combo.GetSelection(), 1);
    EXPECT_EQ(combo.GetSelectionText(buffer), 1);
    EXPECT_STREQ(buffer.data(), "data\\b.dc6");
    combo.ResetContent();
    EXPECT_EQ(ListGetCount(combo.hwnd), 0);
    EXPECT_EQ(combo.GetSelection(), -1);
}

TEST_F(ControlTest, ListBoxFindsByPrefixOverTheWholeList) {
    ListBoxControl list(&dialog, ListId);
    // This list keeps the order of insertion: "Bravo" stays at 1 and "beta" at 2, which the
    // indexes below rely on.
    for (const char* name : {"alpha", "Bravo", "beta", "bravo2"}) list.AddString(name);
    EXPECT_EQ(list.GetCount(), 4);
    list.Select(3);
    // Both 1 and 3 match without regard to case; the lower index wins.
    EXPECT_EQ(list.FindPrefix("br"), 1);  // from the top, not after the selection
    EXPECT_EQ(list.FindPrefix("BETA"), 2);
    EXPECT_EQ(list.FindPrefix("z"), -1);

    std::array<char, 16> buffer{};
    // The result is the length of the text, 5 for "Bravo", not an index.
    EXPECT_EQ(list.GetItemText(1, buffer), 5);
    EXPECT_STREQ(buffer.data(), "Bravo");
    // Valid indexes are 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(list.GetItemText(4, buffer), -1);
    EXPECT_EQ(list.GetItemText(-1, buffer), -1);
    // Unlike GetItemText, this returns the index of the selected item, 3, rather than the length
    // of its text.
    EXPECT_EQ(list.GetSelectionText(buffer), 3);
    EXPECT_STREQ(buffer.data(), "bravo2");
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetSelection(), -1);
}

TEST_F(ControlTest, ProgressSteps) {
    ProgressControl bar(&dialog, ProgressId);
    bar.SetRange(0, 100);
    bar.SetStep(25);
    bar.SetPos(10);
    // Each step adds 25 to the position: 10 becomes 35, then 60.
    bar.StepIt();
    EXPECT_EQ(ProgressGetPos(bar.hwnd), 35);
    bar.StepIt();
    EXPECT_EQ(ProgressGetPos(bar.hwnd), 60);
    const WindowRecord* r = FindWindowRecord(bar.hwnd);
    EXPECT_EQ(r->rangeMin, 0);
    EXPECT_EQ(r->rangeMax, 100);
}

TEST_F(ControlTest, ListViewRemembersTheFocusedItemAndReadsTheSelection) {
    ListViewControl view(&dialog, ViewId);
    EXPECT_EQ(view.InsertItem("Editor", 11), 0);
    EXPECT_EQ(view.InsertItem("Packer", 22), 1);
    EXPECT_EQ(view.InsertItem("Viewer", 33), 2);
    // 0 also stands for "no selection", so the items above carry non-zero data to keep the two
    // apart.
    EXPECT_EQ(view.GetSelectedData(), 0);  // nothing selected
    EXPECT_EQ(view.focusedItem, -1);

    // The dialog hands the change notification to the wrapper it finds in
    // the control.
    InputListViewSelect(view.hwnd, 1);
    hw.Pump();
    EXPECT_EQ(view.focusedItem, 1);
    // The search starts after the given index: -1 covers the whole list and finds item 1, while
    // starting from 1 finds nothing more.
    EXPECT_EQ(view.FindSelected(-1), 1);
    EXPECT_EQ(view.FindSelected(1), -1);
    EXPECT_EQ(view.GetItemData(2), 33);
    EXPECT_EQ(view.GetSelectedData(), 22);

    // A change without the focused state leaves the remembered item.
    ListViewNotify unfocused;
    unfocused.hdr = {view.hwnd, ViewId, LVN_ITEMCHANGED};
    unfocused.item = 2;
    unfocused.newState = LVIS_SELECTED;
    EXPECT_EQ(view.OnNotify(unfocused.hdr), 0);
    EXPECT_EQ(view.focusedItem, 1);

    // Fill leaves this view empty although it held three items.
    view.Fill();
    EXPECT_EQ(ListViewGetItemCount(view.hwnd), 0);
}

}  // namespace
}  // namespace kq
