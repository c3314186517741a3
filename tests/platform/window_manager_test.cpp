/*
 * Drives the window model through a headless backend: tests create windows, dialogs and controls,
 * feed them input, and compare what the window procedures hear with the expected codes and order.
 * Two recording procedures append to one shared list, which the filters Messages and Commands
 * read. Much of the input is only queued, so a test pumps before it looks, and clears the list to
 * drop the traffic of creation. Calls that run a loop of their own, such as a modal dialog, are
 * driven by steps queued beforehand with WhenIdle.
 */
#include "platform/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_windows.h"

namespace kq {
namespace {

// What the test procedures received, in order.
std::vector<Msg> received;

// Dialog procedure for the test template. It returns 0 throughout, which leaves messages to the
// dialog's default handling; the background test relies on that for WM_PAINT.
LResult RecordingDialogProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<const ListViewNotify*>(lParam);
        // The notification lies behind a pointer, so its item and code are copied into the record
        // now, as wParam and lParam, instead of keeping an address to read later.
        received.push_back({hwnd, message, static_cast<WParam>(nm->item), nm->hdr.code});
        return 0;
    }
    received.push_back({hwnd, message, wParam, lParam});
    // 7 is not the id of the button, so a test can tell the result given to EndDialog from the
    // command that caused it.
    if (message == WM_COMMAND && LoWord(wParam) == IDOK) EndDialog(hwnd, 7);
    if (message == WM_COMMAND && LoWord(wParam) == IDCANCEL) EndDialog(hwnd, IDCANCEL);
    return 0;
}

// Window procedure for plain windows: records everything, and fills the invalid area with red so
// that a test can see in the pixels that the paint took place.
LResult RecordingWindowProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam) {
    received.push_back({hwnd, message, wParam, lParam});
    if (message == WM_PAINT) {
        PaintStruct ps;
        DeviceContext* dc = BeginPaint(hwnd, ps);
        if (dc) dc->FillRect(ps.paint, 0x000000FF);
        EndPaint(hwnd, ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The messages received, in order, or just those of one kind. Zero stands for no filter, so
// message number 0 cannot be picked out alone.
std::vector<std::uint32_t> Messages(std::uint32_t only = 0) {
    std::vector<std::uint32_t> out;
    for (const Msg& m : received)
        if (!only || m.message == only) out.push_back(m.message);
    return out;
}

// The whole wParam of each WM_COMMAND: the control or menu id in the low word, the notification
// code in the high word. Comparing it checks both at once.
std::vector<WParam> Commands() {
    std::vector<WParam> out;
    for (const Msg& m : received)
        if (m.message == WM_COMMAND) out.push_back(m.wParam);
    return out;
}

constexpr int TestDialog = 9001;
constexpr int TestMenu = 9002;
constexpr int TestAccelerators = 9003;

// Registers the dialog, menu and accelerator table the tests share. Positions and sizes are in
// dialog units, not pixels, and several tests depend on the styles and on the order of the
// controls.
void RegisterTestResources() {
    DialogTemplate d;
    d.id = TestDialog;
    d.caption = "Test";
    d.width = 200;
    d.height = 100;
    d.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    d.menuId = TestMenu;
    auto add = [&](int id, const char* cls, const char* caption, int x, int y, int w, int h, std::uint32_t style) {
        d.controls.push_back({id, cls, caption, x, y, w, h, WS_CHILD | WS_VISIBLE | style, 0});
    };
    add(IDOK, ButtonClass, "OK", 10, 10, 40, 14, BS_DEFPUSHBUTTON);
    add(IDCANCEL, ButtonClass, "Cancel", 60, 10, 40, 14, BS_PUSHBUTTON);
    add(20, ButtonClass, "Run", 10, 30, 30, 11, BS_AUTOCHECKBOX | BS_PUSHLIKE);
    // These two follow each other as automatic radio buttons, so checking one unchecks the other.
    add(21, ButtonClass, "A", 10, 45, 30, 12, BS_AUTORADIOBUTTON | BS_PUSHLIKE);
    add(22, ButtonClass, "B", 40, 45, 30, 12, BS_AUTORADIOBUTTON | BS_PUSHLIKE);
    // LBS_NOTIFY makes this list tell its parent of picks; list 31 lacks it and serves as the
    // silent counterpart.
    add(30, ListBoxClass, "", 100, 30, 80, 40, LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS);
    add(31, ListBoxClass, "", 100, 70, 80, 20, 0);  // no LBS_NOTIFY
    add(40, ComboBoxClass, "", 10, 60, 80, 40, CBS_SIMPLE | CBS_SORT);
    add(41, ComboBoxClass, "", 100, 5, 40, 60, CBS_DROPDOWN);
    add(50, EditClass, "", 150, 5, 30, 12, ES_NUMBER);
    // UDS_AUTOBUDDY takes the control created just before as the buddy, so edit 50 has to stay
    // directly ahead of this one.
    add(51, UpDownClass, "Spin1", 180, 5, 10, 14, UDS_AUTOBUDDY | UDS_SETBUDDYINT);
    add(52, EditClass, "", 150, 20, 30, 12, ES_READONLY);
    add(60, ListViewClass, "", 0, 80, 60, 20, LVS_REPORT);
    add(70, ProgressClass, "", 70, 90, 60, 8, 0);
    add(80, StaticClass, "", 5, 5, 50, 50, SS_BLACKFRAME);
    add(-1, StaticClass, "Label", 5, 95, 40, 8, SS_LEFT);
    add(90, ButtonClass, "Off", 150, 40, 30, 12, WS_DISABLED);
    RegisterDialogTemplate(d);

    MenuTemplate m;
    m.id = TestMenu;
    // One enabled item (100), one greyed (101) and one checked (102), so each state can be tested
    // by its id.
    m.items = {{"&File", 0, MF_POPUP, {{"&Open", 100, 0, {}}, {"", 0, MF_SEPARATOR, {}}, {"&Save", 101, MF_GRAYED, {}}}},
               {"&Options", 0, MF_POPUP, {{"&Only", 102, MF_CHECKED, {}}}}};
    RegisterMenuTemplate(m);
    // F1 leads to an enabled item, the add key to the greyed 101, and Ctrl+Home to 103, which the
    // menu does not contain.
    RegisterAcceleratorTemplate({TestAccelerators,
                                 {{FVIRTKEY, VK_F1, 100}, {FVIRTKEY | FCONTROL, VK_HOME, 103}, {FVIRTKEY, VK_ADD, 101}}});
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        RegisterTestResources();
    }
    // Opens the test dialog without a modal loop, lets its first messages run and then forgets
    // them, so a test that starts here sees only what it causes itself.
    Hwnd OpenDialog() {
        Hwnd dialog = CreateDialogParam(TestDialog, 0, RecordingDialogProc, 55);
        windows.Pump();
        received.clear();
        return dialog;
    }
    HeadlessWindows windows;
};

TEST_F(WindowManagerTest, DialogFromTemplatePlacesEveryControlInPixels) {
    Hwnd dialog = CreateDialogParam(TestDialog, 0, RecordingDialogProc, 55);
    ASSERT_NE(dialog, 0u);
    // 6 x 13 dialog base units: x * 1.5, y * 1.625, rounded.
    Rect client = GetClientRect(dialog);
    // 200 * 1.5 gives 300 pixels; the right edge is the last pixel inside, hence 299.
    EXPECT_EQ(client.right, 299);
    EXPECT_EQ(client.bottom, 162);  // 162.5 rounds to 163 pixels
    // Position and size are rounded separately, halves upwards: button 21 has y = 45 * 1.625 =
    // 73.125, so 73, and height = 12 * 1.625 = 19.5, so 20.
    struct Expected {
        int id;
        ControlKind kind;
        int x, y, width, height;
    } expected[] = {
        {IDOK, ControlKind::PushButton, 15, 16, 60, 23},  {20, ControlKind::CheckBox, 15, 49, 45, 18},
        {21, ControlKind::RadioButton, 15, 73, 45, 20},   {30, ControlKind::ListBox, 150, 49, 120, 65},
        {40, ControlKind::ComboBox, 15, 98, 120, 65},     {50, ControlKind::Edit, 225, 8, 45, 20},
        {51, ControlKind::UpDown, 270, 8, 15, 23},        {60, ControlKind::ListView, 0, 130, 90, 33},
        {70, ControlKind::Progress, 105, 146, 90, 13},    {80, ControlKind::Frame, 8, 8, 75, 81},
        {-1, ControlKind::Static, 8, 154, 60, 13},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const WindowRecord* r = FindWindowRecord(GetDlgItem(dialog, e.id));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, e.kind);
        EXPECT_EQ(GetWindowRect(r->hwnd).left, e.x);
        EXPECT_EQ(GetWindowRect(r->hwnd).top, e.y);
        EXPECT_EQ(r->width, e.width);
        EXPECT_EQ(r->height, e.height);
        EXPECT_TRUE(IsWindowVisible(r->hwnd));
    }
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 90)));
    EXPECT_EQ(GetWindowText(GetDlgItem(dialog, -1)), "Label");
    // The template never names the buddy; it follows from the order of the controls.
    EXPECT_EQ(UpDownGetBuddy(GetDlgItem(dialog, 51)), GetDlgItem(dialog, 50));
    // The dialog hears of its font, then of its initialisation with the parameter.
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_SETFONT);
    EXPECT_EQ(received[1].message, WM_INITDIALOG);
    EXPECT_EQ(received[1].lParam, 55);
    EXPECT_NE(GetMenu(dialog), 0u);
}

TEST_F(WindowManagerTest, ControlsNotifyWithTheirCodes) {
    Hwnd d = OpenDialog();
    ListAddString(GetDlgItem(d, 30), "b");
    ListAddString(GetDlgItem(d, 30), "A");
    ListAddString(GetDlgItem(d, 31), "x");
    ListAddString(GetDlgItem(d, 40), "zeta");
    ListAddString(GetDlgItem(d, 40), "alpha");
    windows.Click(d, 20);
    windows.Select(d, 30, 1);
    // A double click first selects and then reports the double click, so it accounts for two
    // commands.
    windows.DoubleClick(d, 30, 0);
    windows.Select(d, 31, 0);  // no LBS_NOTIFY: no notification
    windows.Select(d, 40, 1);
    windows.DoubleClick(d, 40, 0);
    // The text arrives as one change, so the expected list holds a single CBN_EDITCHANGE and not
    // one for each letter.
    windows.Type(d, 41, "typed");
    windows.Type(d, 50, "12");
    windows.Pump();
    std::vector<WParam> want = {MakeWParam(20, BN_CLICKED),    MakeWParam(30, LBN_SELCHANGE),
                                MakeWParam(30, LBN_SELCHANGE), MakeWParam(30, LBN_DBLCLK),
                                MakeWParam(40, CBN_SELCHANGE), MakeWParam(40, CBN_SELCHANGE),
                                MakeWParam(40, CBN_DBLCLK),    MakeWParam(41, CBN_EDITCHANGE),
                                MakeWParam(50, EN_CHANGE)};
    EXPECT_EQ(Commands(), want);
    EXPECT_EQ(ButtonGetCheck(GetDlgItem(d, 20)), BST_CHECKED);
    EXPECT_EQ(ListGetText(GetDlgItem(d, 30), 0), "A");  // sorted without regard to case
    EXPECT_EQ(GetWindowText(GetDlgItem(d, 40)), "alpha");  // the edit line shows the pick
    EXPECT_EQ(GetWindowText(GetDlgItem(d, 50)), "12");
    // The silent list did take the selection; only the command to the parent is left out.
    EXPECT_EQ(ListGetCurSel(GetDlgItem(d, 31)), 0);
}

// A click changes the button at once but queues its command. Code that reads the check state may
// therefore see a click of which the parent has not heard yet.
TEST_F(WindowManagerTest, ClickChangesStateBeforeTheParentHears) {
    Hwnd d = OpenDialog();
    windows.Click(d, 21);
    windows.Pump();
    windows.Click(d, 22);
    EXPECT_EQ(ButtonGetCheck(GetDlgItem(d, 21)), BST_UNCHECKED);
    EXPECT_EQ(ButtonGetCheck(GetDlgItem(d, 22)), BST_CHECKED);
    EXPECT_EQ(Commands().size(), 1u);  // the second click is still queued
    windows.Pump();
    EXPECT_EQ(Commands().back(), MakeWParam(22, BN_CLICKED));
}

TEST_F(WindowManagerTest, InputToDisabledOrReadOnlyControlsIsDropped) {
    Hwnd d = OpenDialog();
    windows.Click(d, 90);
    windows.Type(d, 52, "no");
    // One wrong character refuses the whole input: the edit stays empty and does not keep the 1.
    windows.Type(d, 50, "1a");  // digits only
    // Disabled after creation, where button 90 is disabled by its style; both ways have to stop
    // the click.
    EnableWindow(GetDlgItem(d, 20), false);
    windows.Click(d, 20);
    windows.Pump();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(GetWindowText(GetDlgItem(d, 52)), "");
    EXPECT_EQ(GetWindowText(GetDlgItem(d, 50)), "");
    EXPECT_EQ(ButtonGetCheck(GetDlgItem(d, 20)), BST_UNCHECKED);
}

TEST_F(WindowManagerTest, UpDownMovesItsBuddyWhichReportsAtOnce) {
    Hwnd d = OpenDialog();
    Hwnd spin = GetDlgItem(d, 51);
    // The limits are inclusive, as the spin below comes to rest on 3.
    UpDownSetRange(spin, 1, 3);
    UpDownSetPos(spin, 2);
    // Setting the position changes the buddy's text, which the edit reports
    // while the call runs.
    EXPECT_EQ(GetWindowText(GetDlgItem(d, 50)), "2");
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0], MakeWParam(50, EN_CHANGE));
    // 2 + 5 would be 7, which is held at the maximum of 3.
    InputSpin(spin, 5);
    windows.Pump();
    EXPECT_EQ(UpDownGetPos(spin), 3);
    EXPECT_EQ(GetWindowText(GetDlgItem(d, 50)), "3");
    EXPECT_EQ(Messages(WM_VSCROLL).size(), 1u);
    // A spin that cannot move the position sends no WM_VSCROLL, so the count stays at one.
    InputSpin(spin, 1);  // at the top already
    windows.Pump();
    EXPECT_EQ(Messages(WM_VSCROLL).size(), 1u);
}

TEST_F(WindowManagerTest, ListViewSelectionSendsItemChanged) {
    Hwnd d = OpenDialog();
    Hwnd view = GetDlgItem(d, 60);
    ListViewInsertItem(view, -1, "one", 11);
    ListViewInsertItem(view, -1, "two", 22);
    // Nothing is pumped before the checks: the notification reaches the dialog while this call
    // runs. Filling the list sent none, so exactly one is on record.
    InputListViewSelect(view, 1);
    EXPECT_EQ(ListViewGetNextItem(view, -1, LVNI_SELECTED), 1);
    // The number given at insertion comes back with the item, independent of its index.
    EXPECT_EQ(ListViewGetItemData(view, ListViewGetNextItem(view, -1, LVNI_SELECTED)), 22);
    ASSERT_EQ(Messages(WM_NOTIFY).size(), 1u);
    EXPECT_EQ(received.back().wParam, 1u);  // the item
    EXPECT_EQ(received.back().lParam, LVN_ITEMCHANGED);
}

TEST_F(WindowManagerTest, ListsKeepSelectionOnTheirEntry) {
    Hwnd d = OpenDialog();
    Hwnd list = GetDlgItem(d, 30);
    for (const char* s : {"mid", "zed"}) ListAddString(list, s);
    ListSetCurSel(list, 0);             // "mid"
    ListAddString(list, "Apple");      // sorts before it
    // The entry moved from index 0 to 1, and the selection went with it.
    EXPECT_EQ(ListGetCurSel(list), 1);
    // The search compares beginnings without regard to case and starts after the given index, so
    // -1 covers the list from its first entry.
    EXPECT_EQ(ListFindString(list, -1, "Z"), 2);
    EXPECT_EQ(ListFindString(list, 2, "ap"), 0);  // wraps round
    EXPECT_EQ(ListFindString(list, -1, "q"), -1);
    // An index past the end is not ignored: it also clears the selection that was there.
    EXPECT_EQ(ListSetCurSel(list, 9), -1);
    EXPECT_EQ(ListGetCurSel(list), -1);
    EXPECT_EQ(ListGetText(list, 3), std::nullopt);
    ListResetContent(list);
    EXPECT_EQ(ListGetCount(list), 0);
}

// Names that tie without regard to case, so the order among equals shows.
TEST_F(WindowManagerTest, ABatchOfEntriesLandsAsSingleInsertionsWouldWithOneChange) {
    Hwnd d = OpenDialog();
    const Hwnd batch = GetDlgItem(d, 30);   // sorted
    const Hwnd single = GetDlgItem(d, 40);  // sorted too: the reference
    const Hwnd plain = GetDlgItem(d, 31);   // unsorted
    // A fixed seed gives the same names on each run, so a failure can be repeated.
    std::uint32_t seed = 7;
    // Unsigned arithmetic wraps by definition; the shift drops the low bits, which repeat after
    // short periods in a generator of this kind.
    auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    std::vector<std::string> first, second;
    for (int i = 0; i < 300; ++i) {
        std::string name;
        // One to three letters out of a and b in two cases make 2 + 4 + 8 = 14 names once case is
        // ignored, so 300 entries are bound to tie often.
        for (std::uint32_t n = 1 + next() % 3; n > 0; --n) name += "aAbB"[next() % 4];
        (i < 40 ? first : second).push_back(name);
    }
    for (const std::string& name : first) ListAddString(single, name);
    ListAddStrings(batch, first);
    // Selected between the two batches, so the second one has to carry the selection along as
    // entries land before it.
    ListSetCurSel(batch, 17);
    ListSetCurSel(single, 17);
    // The backend counts the changes it is told of; the difference shows whether a batch is
    // announced once or once per entry.
    const int changesBefore = windows.Backend().Changes(batch, WindowChange::Items);
    for (const std::string& name : second) ListAddString(single, name);
    // The result is the number of entries now in the list, 40 + 260, not the number just added.
    EXPECT_EQ(ListAddStrings(batch, second), 300);
    EXPECT_EQ(windows.Backend().Changes(batch, WindowChange::Items), changesBefore + 1);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(ListGetText(batch, i), ListGetText(single, i)) << i;
    EXPECT_EQ(ListGetCurSel(batch), ListGetCurSel(single));

    // Without LBS_SORT the batch keeps the order in which it was given.
    ListAddStrings(plain, {"zed", "Apple", "mid"});
    EXPECT_EQ(ListGetText(plain, 0), "zed");
    EXPECT_EQ(ListGetText(plain, 2), "mid");
    // The dialog has no control 999, and the missing list gives -1 instead of a count.
    EXPECT_EQ(ListAddStrings(GetDlgItem(d, 999), {"x"}), -1);
}

// Marks stand beside the entries' texts: set in one change, they stay with
// their entries as others are added, and finding, sorting and the texts
// know nothing of them.
TEST_F(WindowManagerTest, MarksStayWithTheirEntriesAndLeaveTheTextsAlone) {
    Hwnd d = OpenDialog();
    const Hwnd list = GetDlgItem(d, 30);  // sorted
    ListAddStrings(list, {"b.txt", "d.txt"});
    const int changes = windows.Backend().Changes(list, WindowChange::Items);
    // Three marks for two entries: the surplus one is dropped and the call still succeeds.
    EXPECT_TRUE(ListSetItemMarks(list, {"+", "*", "ignored"}));
    EXPECT_EQ(windows.Backend().Changes(list, WindowChange::Items), changes + 1);
    // Sorts ahead of both marked entries, so the marks must move from indexes 0 and 1 to 1 and
    // then, after C.txt, to 3 for the second.
    ListAddString(list, "a.txt");
    ListAddString(list, "C.txt");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a.txt", ""}, {"b.txt", "+"}, {"C.txt", ""}, {"d.txt", "*"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ListGetText(list, i), expected[i].first) << i;
        EXPECT_EQ(ListGetItemMark(list, i), expected[i].second) << i;
    }
    EXPECT_EQ(ListFindString(list, -1, "d"), 3);
    // Fewer marks than entries: the rest have none.
    EXPECT_TRUE(ListSetItemMarks(list, {"="}));
    EXPECT_EQ(ListGetItemMark(list, 0), "=");
    EXPECT_EQ(ListGetItemMark(list, 3), "");
    // An index past the end reads as no mark.
    EXPECT_EQ(ListGetItemMark(list, 9), "");
    // Emptying the list drops the marks too; otherwise the next entry at index 0 would inherit the
    // old "=".
    ListResetContent(list);
    ListAddString(list, "e.txt");
    EXPECT_EQ(ListGetItemMark(list, 0), "");
    EXPECT_FALSE(ListSetItemMarks(GetDlgItem(d, 999), {"+"}));
}

// A right click asks the control's parent for a shortcut menu; the menu
// answers an item it offers, never a greyed one.
TEST_F(WindowManagerTest, AShortcutMenuReachesTheParentAndAnswersOnlyWhatItOffers) {
    Hwnd d = OpenDialog();
    const Hwnd list = GetDlgItem(d, 30);
    InputContextMenu(list, 300, 200);
    Msg msg;
    // Taken from the queue by hand, without dispatching, so that the message itself can be
    // examined.
    ASSERT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.hwnd, d);
    EXPECT_EQ(msg.message, WM_CONTEXTMENU);
    // The message goes to the parent, and wParam tells it which control was clicked.
    EXPECT_EQ(msg.wParam, static_cast<WParam>(list));
    EXPECT_EQ(msg.lParam, MakeLParam(300, 200));
    const std::vector<MenuItem> items = {{"&Open", 501, MF_ENABLED, {}},
                                         {"", 0, MF_SEPARATOR, {}},
                                         {"&Delete", 502, MF_GRAYED, {}}};
    // Each pair is the queued answer and the expected result. The greyed 502, the unknown 777 and
    // a plain dismissal (0) all come out as 0, so a caller needs to test for just that.
    for (const auto& [answer, chosen] : std::vector<std::pair<int, int>>{{501, 501}, {502, 0}, {777, 0}, {0, 0}}) {
        // Queued ahead of the call, because TrackPopupMenu returns with the choice already made.
        windows.Backend().QueuePopupMenuAnswer(answer);
        EXPECT_EQ(TrackPopupMenu(items, {300, 200}, d), chosen) << answer;
    }
    ASSERT_EQ(windows.Backend().PopupMenus().size(), 4u);
    EXPECT_EQ(windows.Backend().PopupMenus()[0].items.size(), 3u);
    EXPECT_EQ(windows.Backend().PopupMenus()[0].screen.x, 300);
    // A disabled control asks for nothing.
    EnableWindow(list, false);
    InputContextMenu(list, 1, 1);
    while (PeekMessage(msg, true)) EXPECT_NE(msg.message, WM_CONTEXTMENU);
}

TEST_F(WindowManagerTest, TypingInAListBoxSelectsTheNextEntryStartingWithTheCharacter) {
    Hwnd d = OpenDialog();
    Hwnd list = GetDlgItem(d, 30);
    ListAddStrings(list, {"alpha", "Beta", "bravo", "charlie", "ball"});  // sorted: alpha ball Beta bravo charlie
    SetFocus(list);
    // Each search starts after the current selection and wraps: b goes to ball (1), Beta (2),
    // bravo (3) and back to ball. No entry starts with q, so the selection stays on charlie (4).
    const struct {
        int character;
        int selected;
    } typed[] = {{'b', 1}, {'B', 2}, {'b', 3}, {'b', 1}, {'c', 4}, {'q', 4}, {'A', 0}};
    for (const auto& t : typed) {
        // Cleared in each round, so after the loop only the commands of the last character remain.
        received.clear();
        InputChar(0, t.character);
        windows.Pump();
        EXPECT_EQ(ListGetCurSel(list), t.selected) << char(t.character);
    }
    // The parent hears of each change as of a pick: the last one, 'A'.
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(HiWord(Commands()[0]), LBN_SELCHANGE);
}

TEST_F(WindowManagerTest, ADialogOpensWithTheFocusOnItsFirstTabStopAndAltReachesTheUnderlinedLetter) {
    DialogTemplate t;
    t.id = 7770;
    t.width = 100;
    t.height = 60;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.controls = {
        {40, StaticClass, "&Name:", 5, 5, 30, 8, WS_CHILD | WS_VISIBLE},
        {41, EditClass, "", 40, 5, 50, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
        {42, ButtonClass, "&Run", 5, 30, 30, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
        {43, ButtonClass, "Sto&p", 40, 30, 30, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED},
    };
    RegisterDialogTemplate(t);
    Hwnd d = CreateDialogParam(7770, 0, RecordingDialogProc, 0);
    windows.Pump();
    // The label comes first in the template but has no WS_TABSTOP, so the focus goes to the edit.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 41));
    SetFocus(GetDlgItem(d, 42));
    received.clear();
    // Presses Alt and a letter through a dialog's message loop: IsDialogMessage sees each message
    // first and only what it declines is dispatched. Both keys are released afterwards so the next
    // call does not start with Alt held.
    auto alt = [&](int key) {
        InputKey(0, VK_MENU, true);
        InputKey(0, key, true);
        windows.Pump([&](const Msg& m) {
            if (!IsDialogMessage(d, m)) DispatchMessage(m);
        });
        InputKey(0, key, false);
        InputKey(0, VK_MENU, false);
        windows.Pump();
    };
    alt('N');  // the label hands the focus to the edit after it
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 41));
    alt('R');  // the button is pressed
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(LoWord(Commands()[0]), 42u);
    alt('P');  // a disabled button is not reached
    EXPECT_EQ(Commands().size(), 1u);
    // Alt+R had moved the focus to button 42 as well as pressing it; the disabled button leaves it
    // there.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 42));
    DestroyWindow(d);
}

TEST_F(WindowManagerTest, ProgressStepsAndWraps) {
    Hwnd d = OpenDialog();
    Hwnd bar = GetDlgItem(d, 70);
    ProgressSetRange(bar, 0, 20);
    ProgressSetStep(bar, 15);
    // Stepping returns the position before the step, hence 0 while the bar moves to 15.
    EXPECT_EQ(ProgressStepIt(bar), 0);
    EXPECT_EQ(ProgressGetPos(bar), 15);
    // 15 + 15 = 30 lies past 20, and the bar restarts at the minimum; the excess of 10 is not
    // carried over.
    ProgressStepIt(bar);
    EXPECT_EQ(ProgressGetPos(bar), 0);  // past the maximum: from the start again
    // Setting a position directly is held at the maximum, unlike a step, which wraps.
    EXPECT_EQ(ProgressSetPos(bar, 50), 0);
    EXPECT_EQ(ProgressGetPos(bar), 20);
}

TEST_F(WindowManagerTest, PostedMessagesComeBeforePaintAndPaintBeforeTimers) {
    RegisterClass({"Plain", RecordingWindowProc});
    Hwnd w = CreateWindowEx(0, "Plain", "w", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 40, 0, 0);
    windows.Pump();
    SetTimer(w, 1, 30);
    // The timer falls due first, then the paint is requested and the message posted last: the
    // reverse of the expected order, so only priority can explain the result.
    windows.Backend().AdvanceClock(30);
    InvalidateRect(w, nullptr, false);
    PostMessage(w, WM_USER, 0, 0);
    received.clear();
    windows.Pump();
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{WM_USER, WM_PAINT, WM_TIMER}));
    // A colour value has red in its lowest byte, a pixel in its third, so 0x000000FF reads back as
    // 0x00FF0000.
    EXPECT_EQ(windows.Pixel(w, 10, 10), 0x00FF0000u);  // the procedure's red fill
}

TEST_F(WindowManagerTest, TimersFireInDueOrderAndRepeat) {
    RegisterClass({"Plain", RecordingWindowProc});
    Hwnd w = CreateWindowEx(0, "Plain", "w", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, 0, 0);
    windows.Pump();
    received.clear();
    SetTimer(w, 2, 50);
    SetTimer(w, 1, 20);
    // Timer 1 is due at 20, 40, 60, 80 and 100, timer 2 at 50 and 100. Both meet at 100, where
    // timer 2, which was set first, is delivered first.
    windows.Advance(100);
    std::vector<WParam> ids;
    for (const Msg& m : received)
        if (m.message == WM_TIMER) ids.push_back(m.wParam);
    EXPECT_EQ(ids, (std::vector<WParam>{1, 1, 2, 1, 1, 2, 1}));
    KillTimer(w, 1);
    received.clear();
    // This reaches 150, which is one more period of timer 2; the killed timer 1 would have added
    // two.
    windows.Advance(50);
    EXPECT_EQ(Messages(WM_TIMER).size(), 1u);
}

TEST_F(WindowManagerTest, PaintOnlyForInvalidWindowsAndUpdateWindowPaintsAtOnce) {
    RegisterClass({"Plain", RecordingWindowProc});
    Hwnd a = CreateWindowEx(0, "Plain", "a", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, 0, 0);
    Hwnd b = CreateWindowEx(0, "Plain", "b", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, 0, 0);
    Hwnd hidden = CreateWindowEx(0, "Plain", "h", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0);
    windows.Pump();
    received.clear();
    Rect area{2, 2, 3, 3};
    InvalidateRect(b, &area, false);
    // A window that is not visible gets no paint even when it is invalid.
    InvalidateRect(hidden, nullptr, false);
    windows.Pump();
    ASSERT_EQ(Messages(WM_PAINT).size(), 1u);
    EXPECT_EQ(received.back().hwnd, b);
    received.clear();
    InvalidateRect(a, nullptr, true);
    UpdateWindow(a);
    ASSERT_EQ(Messages(WM_PAINT).size(), 1u);  // without pumping
    // UpdateWindow used up the invalid area, so no second paint is waiting.
    EXPECT_TRUE(QueueIdle());
}

TEST_F(WindowManagerTest, MenusCheckGreyAndAccelerate) {
    Hwnd d = OpenDialog();
    MenuHandle menu = GetMenu(d);
    EXPECT_EQ(GetMenuState(menu, 102) & MF_CHECKED, MF_CHECKED);
    // CheckMenuItem returns the earlier state, which is why unchecking answers MF_CHECKED.
    EXPECT_EQ(CheckMenuItem(menu, 102, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_CHECKED), MenuItemMissing);
    windows.Command(d, 101);  // greyed: nothing
    windows.Command(d, 100);
    windows.Pump();
    EXPECT_EQ(Commands(), (std::vector<WParam>{100}));

    AcceleratorHandle table = LoadAccelerators(TestAccelerators);
    received.clear();
    // Sends a key with or without Ctrl held, and offers each message to the accelerator table
    // before dispatching it, so a translated key never reaches the window as a key.
    auto press = [&](int key, bool control) {
        if (control) InputKey(d, VK_CONTROL, true);
        InputKey(d, key, true);
        InputKey(d, key, false);
        if (control) InputKey(d, VK_CONTROL, false);
        windows.Pump([&](const Msg& m) {
            if (!TranslateAccelerator(d, table, m)) DispatchMessage(m);
        });
    };
    press(VK_HOME, false);  // Home alone is no accelerator
    press(VK_HOME, true);
    press(VK_F1, false);
    press(VK_ADD, false);  // its item is greyed: swallowed
    // The high word 1 marks an accelerator, where the menu choice above had 0. Command 103 is sent
    // although no menu item carries it; only a greyed item holds a command back.
    EXPECT_EQ(Commands(), (std::vector<WParam>{MakeWParam(103, 1), MakeWParam(100, 1)}));
}

TEST_F(WindowManagerTest, ModalDialogDisablesOwnerAndKeepsThreadMessages) {
    RegisterClass({"Plain", RecordingWindowProc});
    Hwnd owner = CreateWindowEx(0, "Plain", "o", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, 0, 0);
    bool ownerDisabledDuring = false;
    // DialogBoxParam does not return until the dialog ends, so the step that looks at the owner
    // and closes the dialog is queued first.
    windows.Backend().WhenIdle([&] {
        ownerDisabledDuring = !IsWindowEnabled(owner);
        // Belongs to no window, so the modal loop cannot dispatch it and has to leave it for the
        // code that runs after the dialog.
        PostThreadMessage(1280, 0, 1234);
        Hwnd dialog = FindDialogByTemplate(TestDialog);
        InputKey(dialog, VK_ESCAPE, true);
    });
    LResult code = DialogBoxParam(TestDialog, owner, RecordingDialogProc, 0);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_TRUE(ownerDisabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindDialogByTemplate(TestDialog), 0u);  // destroyed
    Msg msg;
    ASSERT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.message, 1280u);
    EXPECT_EQ(msg.lParam, 1234);

    // The second run closes with OK, whose result is the 7 passed to EndDialog.
    windows.Backend().WhenIdle([] { InputClick(GetDlgItem(FindDialogByTemplate(TestDialog), IDOK)); });
    EXPECT_EQ(DialogBoxParam(TestDialog, owner, RecordingDialogProc, 0), 7);
}

TEST_F(WindowManagerTest, CapturedMouseMessagesGoToTheCaptureInItsCoordinates) {
    RegisterClass({"Plain", RecordingWindowProc});
    Hwnd parent = CreateWindowEx(0, "Plain", "p", WS_OVERLAPPED | WS_VISIBLE, 100, 100, 200, 200, 0, 0);
    Hwnd child = CreateWindowEx(0, "Plain", "", WS_CHILD | WS_VISIBLE, 50, 40, 60, 60, parent, 0, 5);
    windows.Pump();
    received.clear();
    SetCapture(child);
    InputMouse(parent, WM_MOUSEMOVE, MK_LBUTTON, 10, 10);
    windows.Pump();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].hwnd, child);
    // The child lies at 50, 40 in the parent, so 10, 10 becomes 10 - 50 = -40 and 10 - 40 = -30.
    // The packed coordinates must be read as signed.
    EXPECT_EQ(PointFromLParam(received[0].lParam), (Point{-40, -30}));
}

TEST_F(WindowManagerTest, DestroyingAWindowDestroysChildrenAndOwnedWindows) {
    RegisterClass({"Plain", RecordingWindowProc});
    Hwnd top = CreateWindowEx(0, "Plain", "t", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, 0, 0);
    Hwnd child = CreateWindowEx(0, "Plain", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 0, 1);
    // Owned by the top window, not its child, so this checks a separate path of destruction.
    Hwnd owned = CreateDialogParam(TestDialog, top, RecordingDialogProc, 0);
    Hwnd control = GetDlgItem(owned, IDOK);
    received.clear();
    EXPECT_TRUE(DestroyWindow(top));
    for (Hwnd h : {top, child, owned, control}) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Messages(WM_DESTROY).size(), 3u);  // top, child and the dialog; controls are the system's
    // The handle is already dead, and destroying it again fails without harm to the result of the
    // first call.
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowManagerTest, TheLoopWaitsWithoutLimitOnlyWhenNoTimerIsPending) {
    RegisterClass({"Plain", RecordingWindowProc});
    Hwnd w = CreateWindowEx(0, "Plain", "w", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, 0, 0);
    // Each wait of the loop runs one queued step. This one does nothing, so the loop finds no
    // message and waits again, still without a limit.
    windows.Backend().WhenIdle([] {});
    windows.Backend().WhenIdle([&] { SetTimer(w, 1, 40); });
    windows.Backend().WhenIdle([&] { PostQuitMessage(3); });
    Msg msg;
    int timers = 0;
    while (GetMessage(msg)) {
        if (msg.message == WM_TIMER) {
            ++timers;
            KillTimer(w, 1);
        }
        DispatchMessage(msg);
    }
    EXPECT_EQ(msg.wParam, 3u);
    // Two unlimited waits before the timer, one timed wait that ran the quit
    // action.
    EXPECT_EQ(windows.Backend().UnlimitedWaits(), 2);
    EXPECT_EQ(windows.Backend().Waits(), 3);
    // The clock was never advanced, so the quit came before the 40 ms were over.
    EXPECT_EQ(timers, 0);
}

TEST_F(WindowManagerTest, AnUnhandledPaintErasesWithTheBackground) {
    Hwnd dialog = CreateDialogParam(TestDialog, 0, RecordingDialogProc, 0);
    windows.Pump();
    // The dialog procedure paints nothing: the dialog shows the button face.
    EXPECT_EQ(windows.Pixel(dialog, 1, 1), ColorRefToPixel(GetSysColor(COLOR_BTNFACE)));
    // The last pixel of the 300 by 163 client area, which shows that the background reaches the
    // far corner.
    EXPECT_EQ(windows.Pixel(dialog, 299, 162), ColorRefToPixel(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(WindowManagerTest, SleepPassesTimeWithoutHandlingMessages) {
    RegisterClass({"Plain", RecordingWindowProc});
    Hwnd w = CreateWindowEx(0, "Plain", "w", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, 0, 0);
    windows.Pump();
    received.clear();
    SetTimer(w, 1, 100);
    PostMessage(w, WM_USER, 0, 0);
    // Fifty periods of the timer go by and a posted message waits, yet the procedure hears nothing
    // until the next pump.
    Sleep(5000);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(windows.Backend().Slept(), 5000);
    windows.Pump();
    // The timer is due once, however long the sleep was.
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{WM_USER, WM_TIMER}));
}

}  // namespace
}  // namespace kq
