/*
 * Runs the FLTK backend against a real display and checks both directions of its work: changes to
 * the window model must show in the widgets, and input to the widgets must come back as posted
 * messages. Each test builds one dialog from registered templates, changes it through the
 * Win32-style calls and inspects the widgets the backend made for it. Messages are taken off the
 * queue into a list that grows for the length of a test, and the checks search that list.
 * Positions come in two systems, client coordinates that start below the menu bar and widget
 * coordinates that include it, so many sums add or subtract MenuBarHeight. Without a DISPLAY the
 * tests are skipped.
 */
#include "platform/fltk/fltk_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fltk/fltk_top_level_view.h"
#include "platform/fltk/fltk_view.h"
#include "platform/window_manager.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#ifdef None
#undef None
#endif

namespace kq {
namespace {

constexpr int TestDialog = 9100;
constexpr int TestMenu = 9101;
constexpr int ModalDialog = 9102;

// Control ids start at 10, clear of IDOK. The values follow from the order of the names, and the
// templates and lookups below share them.
enum Id {
    CentredText = 10,
    BlackFrame,
    EtchedFrame,
    Group,
    Push,
    PushLike,
    Check,
    Radio,
    NumberEdit,
    Spin,
    FixedEdit,
    SimpleCombo,
    DropDown,
    DropList,
    List,
    View,
    Progress,
    SecondRadio,
};

// Menu commands and button clicks both arrive as WM_COMMAND, and BN_CLICKED is 0 like the code of
// a menu command. The ids must therefore not overlap with those of the controls.
constexpr int OpenCommand = 100;
constexpr int GreyedCommand = 101;
constexpr int InnerCommand = 102;
constexpr int ExitCommand = 103;

// Sizes and positions in the templates are dialog units, not pixels; Px and Py convert them for
// the checks. SetUp calls this for every test before it creates the dialog.
void RegisterTestResources() {
    DialogTemplate d;
    d.id = TestDialog;
    d.caption = "Backend Test";
    // Narrow enough to sit in a corner of the test display beside a centred
    // main window of another test; hidden until a test shows it.
    d.width = 210;
    d.height = 200;
    // WS_VISIBLE is left out, so creating the dialog does not show it. DS_CENTER is what the check
    // of the window's x position relies on.
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;
    d.menuId = TestMenu;
    // Adds the child and visible bits to each control, so the calls below give only the style that
    // sets its kind apart.
    auto add = [&](int id, const char* cls, const char* caption, int x, int y, int w, int h, std::uint32_t style) {
        d.controls.push_back({id, cls, caption, x, y, w, h, WS_CHILD | WS_VISIBLE | style, 0});
    };
    add(CentredText, StaticClass, "Centred text", 5, 5, 80, 10, SS_CENTER);
    add(BlackFrame, StaticClass, "", 5, 20, 60, 40, SS_BLACKFRAME);
    add(EtchedFrame, StaticClass, "", 70, 20, 60, 40, SS_ETCHEDFRAME);
    add(Group, ButtonClass, "Group", 135, 20, 70, 40, BS_GROUPBOX);
    add(Push, ButtonClass, "Push", 5, 65, 40, 12, BS_PUSHBUTTON);
    add(PushLike, ButtonClass, "Run F", 50, 65, 40, 12, BS_AUTOCHECKBOX | BS_PUSHLIKE);
    add(Check, ButtonClass, "Check", 95, 65, 50, 12, BS_AUTOCHECKBOX);
    add(Radio, ButtonClass, "One", 150, 65, 28, 12, BS_AUTORADIOBUTTON);
    add(SecondRadio, ButtonClass, "Two", 180, 65, 28, 12, BS_AUTORADIOBUTTON);
    add(NumberEdit, EditClass, "12", 5, 80, 40, 12, ES_NUMBER | WS_BORDER);
    // UDS_AUTOBUDDY pairs the spin control with the control before it, so this line has to stay
    // directly after NumberEdit.
    add(Spin, UpDownClass, "", 45, 80, 10, 12, UDS_SETBUDDYINT | UDS_AUTOBUDDY);
    add(FixedEdit, EditClass, "fixed", 60, 80, 40, 12, ES_READONLY);
    add(Progress, ProgressClass, "", 105, 80, 100, 12, 0);
    add(SimpleCombo, ComboBoxClass, "", 5, 95, 60, 60, CBS_SIMPLE | CBS_SORT);
    // For the two drop-down kinds the height of 60 includes the opened list. The closed widget is
    // only ComboEditHeight tall.
    add(DropDown, ComboBoxClass, "", 70, 95, 40, 60, CBS_DROPDOWN);
    add(DropList, ComboBoxClass, "", 115, 95, 40, 60, CBS_DROPDOWNLIST);
    add(List, ListBoxClass, "", 5, 160, 95, 38, LBS_NOTIFY | LBS_USETABSTOPS);
    add(View, ListViewClass, "", 105, 160, 100, 38, LVS_REPORT);
    RegisterDialogTemplate(d);

    MenuTemplate menu;
    menu.id = TestMenu;
    // The popup holds the cases that the menu tests need: a checked item with a shortcut text
    // after the tab, a separator, a greyed item, a nested popup and a plain item.
    menu.items = {{"&File",
                   0,
                   MF_POPUP,
                   {{"&Open\tCtrl+O", OpenCommand, MF_CHECKED, {}},
                    {"", 0, MF_SEPARATOR, {}},
                    {"&Greyed", GreyedCommand, MF_GRAYED, {}},
                    {"&More", 0, MF_POPUP, {{"Inner", InnerCommand, 0, {}}}},
                    {"E&xit", ExitCommand, 0, {}}}}};
    RegisterMenuTemplate(menu);

    DialogTemplate modal;
    modal.id = ModalDialog;
    modal.caption = "Modal";
    modal.width = 100;
    modal.height = 40;
    modal.controls.push_back({IDOK, ButtonClass, "OK", 5, 5, 40, 14, WS_CHILD | WS_VISIBLE, 0});
    RegisterDialogTemplate(modal);
}

// Handles nothing beyond WM_INITDIALOG, so the tests look at the queued messages rather than at
// effects of a dialog procedure.
LResult TrivialDialogProc(Hwnd, std::uint32_t message, WParam, LParam) { return message == WM_INITDIALOG ? 1 : 0; }

const Fl_Menu_Item* FindMenuItem(const Fl_Menu_Bar& bar, const char* label) {
    // FLTK keeps a menu as one flat array in which submenus lie inline and end with an entry
    // without text. Going by index up to size() passes those ends and so reaches nested items such
    // as Inner. The pointer found is good only until the menu is rebuilt.
    for (const Fl_Menu_Item* item = bar.menu(); item && item - bar.menu() < bar.size(); ++item)
        if (item->text && std::string(item->text) == label) return item;
    return nullptr;
}

class FltkBackendTest : public ::testing::Test {
protected:
    // The order matters: the window system is built on the backend, and the templates must be
    // registered before the dialog is created from one. After a skip TearDown still runs, on empty
    // pointers.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        backend_ = std::make_unique<FltkBackend>();
        system_ = std::make_unique<ScopedWindowSystem>(*backend_);
        RegisterTestResources();
        dialog_ = CreateDialogParam(TestDialog, 0, TrivialDialogProc, 0);
        ASSERT_NE(dialog_, 0u);
    }
    void TearDown() override {
        // The window system refers to the backend and so has to go first.
        system_.reset();
        backend_.reset();
    }

    Hwnd Control(int id) const { return GetDlgItem(dialog_, id); }
    template <class W>
    W* As(int id) {
        // The backend hands out const widgets, while the tests need to trigger callbacks. A widget
        // of another kind gives null, which the test of control kinds relies on.
        return dynamic_cast<W*>(const_cast<Fl_Widget*>(backend_->WidgetFor(Control(id))));
    }
    Fl_Double_Window& Window() {
        return *dynamic_cast<Fl_Double_Window*>(const_cast<Fl_Widget*>(backend_->WidgetFor(dialog_)));
    }
    Fl_Menu_Bar& MenuBar() {
        // Requires that the dialog has a menu, as the result is dereferenced. Once the menu is
        // removed, ask MenuBarFor instead.
        return *dynamic_cast<Fl_Menu_Bar*>(const_cast<Fl_Widget*>(backend_->MenuBarFor(dialog_)));
    }

    // Posted messages taken so far, paint requests answered on the way.
    std::vector<Msg> Messages() {
        Msg msg;
        // Messages are collected without being dispatched, apart from paint requests. The limit
        // keeps the loop finite should a window go on asking to be painted.
        for (int i = 0; i < 100000 && PeekMessage(msg, true); ++i) {
            if (msg.message == WM_PAINT) DispatchMessage(msg);
            else taken_.push_back(msg);
        }
        return taken_;
    }
    // Lets FLTK handle what the display sent, until `done` or a bounded number of waits.
    bool PumpUntil(const std::function<bool()>& done, int waits = 150) {
        // Each round lets the backend handle events, then collects the messages, and only then
        // asks the condition, so a condition may search the collected list.
        for (int i = 0; i < waits; ++i) {
            backend_->Wait(20);
            Messages();
            if (done && done()) return true;
        }
        // Without a condition all rounds are used up and the result is true. That form serves to
        // let things settle, or to give an unwanted message time to turn up.
        return done ? done() : true;
    }
    void Settle() { PumpUntil({}, 15); }
    // Shows the dialog with its top-left corner at a point of the screen.
    void ShowAt(int x, int y) {
        const WindowRecord* r = FindWindowRecord(dialog_);
        // Passes the recorded size back in, so that only the position changes.
        MoveWindow(dialog_, x, y, r->width, r->height, false);
        ShowWindow(dialog_, SW_SHOW);
        Settle();
    }

    const Msg* Find(std::uint32_t message, const std::function<bool(const Msg&)>& also = {}) {
        // Returns the earliest match of the whole test, so a message from a previous step counts
        // too. The pointer leads into the list and may dangle once Messages() adds to it.
        for (const Msg& m : taken_)
            if (m.message == message && (!also || also(m))) return &m;
        return nullptr;
    }
    const Msg* FindCommand(int id, unsigned code) {
        // The low word of wParam is the control or command id, the high word the notification
        // code, which is 0 for menu commands.
        return Find(WM_COMMAND, [&](const Msg& m) { return LoWord(m.wParam) == id && HiWord(m.wParam) == code; });
    }

    // A client point of the dialog on the screen (there is no window manager
    // under the test display, so the window sits where it asked to).
    int ScreenX(int clientX) { return Window().x() + clientX; }
    // The menu bar is a widget inside the same FLTK window, so the client area begins below it.
    int ScreenY(int clientY) { return Window().y() + MenuBarHeight + clientY; }
    // Runs xdotool with the arguments; false when it is missing or failed.
    static bool XdoTool(const std::string& arguments) {
        // The tool's output is discarded, and only an exit status of 0 counts as success.
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }
    // Button 3 is the right one. With a repeat of 2 the presses follow each other after 60 ms,
    // close enough to count as a double click.
    bool Click(int clientX, int clientY, int button = 1, int repeat = 1) {
        return XdoTool("mousemove " + std::to_string(ScreenX(clientX)) + " " + std::to_string(ScreenY(clientY)) +
                       " click --repeat " + std::to_string(repeat) + " --delay 60 " + std::to_string(button));
    }
    // The middle of a control's widget, in client coordinates.
    void Middle(int id, int& x, int& y) {
        const Fl_Widget* w = backend_->WidgetFor(Control(id));
        x = w->x() + w->w() / 2;
        // Widget positions count from the top of the window, so the menu bar is taken off to get a
        // client position that Click can use.
        y = w->y() - MenuBarHeight + w->h() / 2;
    }
    // A pixel of the dialog as shown on the screen, 0x00RRGGBB (client coordinates).
    std::uint32_t ShownPixel(int clientX, int clientY) {
        // fl_read_image reads from the current window, so the dialog has to be made current first.
        Window().make_current();
        uchar rgb[3] = {};
        fl_read_image(rgb, clientX, clientY + MenuBarHeight, 1, 1);
        return (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
    }
    void FillCanvas(ColorRef color) {
        // The context is given back before returning. A failed ASSERT_ here leaves only this
        // helper, not the test that called it.
        DeviceContext* dc = GetDC(dialog_);
        ASSERT_NE(dc, nullptr);
        const WindowRecord* r = FindWindowRecord(dialog_);
        dc->FillRect(Rect{0, 0, r->width - 1, r->height - 1}, color);
        ReleaseDC(dialog_, dc);
    }

    // The window system is declared after the backend, so member destruction would also remove it
    // first.
    std::unique_ptr<FltkBackend> backend_;
    std::unique_ptr<ScopedWindowSystem> system_;
    Hwnd dialog_ = 0;
    // Never cleared during a test. A check that something did not arrive therefore covers
    // everything collected since the start.
    std::vector<Msg> taken_;
};

int Px(int units) { return DialogUnitsToPixelsX(units); }
// Gives widget coordinates, menu bar included. For client coordinates the tests call
// DialogUnitsToPixelsY directly.
int Py(int units) { return DialogUnitsToPixelsY(units) + MenuBarHeight; }

TEST_F(FltkBackendTest, DialogIsAWindowWithItsCaptionClientSizeAndMenuBar) {
    Fl_Double_Window& window = Window();
    EXPECT_STREQ(window.label(), "Backend Test");
    EXPECT_EQ(window.w(), Px(210));
    EXPECT_EQ(window.h(), DialogUnitsToPixelsY(200) + MenuBarHeight);
    EXPECT_FALSE(window.shown());  // the template is not visible
    int screenX, screenY, screenW, screenH;
    Fl::screen_work_area(screenX, screenY, screenW, screenH);
    EXPECT_EQ(window.x(), screenX + (screenW - Px(210)) / 2);  // centred
    // The canvas lies beneath everything, below the menu bar.
    const Fl_Widget* canvas = backend_->CanvasFor(dialog_);
    ASSERT_NE(canvas, nullptr);
    // FLTK draws children in order, so the first child lies beneath the others.
    EXPECT_EQ(window.child(0), canvas);
    EXPECT_EQ(canvas->y(), MenuBarHeight);
    EXPECT_EQ(canvas->h(), DialogUnitsToPixelsY(200));
}

TEST_F(FltkBackendTest, EveryControlKindBecomesItsWidgetAtItsPlace) {
    struct Case {
        int id;
        std::function<bool(Fl_Widget*)> isKind;
    };
    // The argument is a null pointer that only carries the type; it is not dereferenced. The
    // result is a check whether a widget is of that type.
    auto is = [](auto* sample) {
        using W = std::remove_pointer_t<decltype(sample)>;
        return [](Fl_Widget* w) { return dynamic_cast<W*>(w) != nullptr; };
    };
    const Case cases[] = {
        {Push, is((Fl_Button*)nullptr)},
        {PushLike, [](Fl_Widget* w) {
             // Check and round buttons derive from Fl_Button, so they have to be ruled out to show
             // that a push-like check box looks like an ordinary button.
             return dynamic_cast<Fl_Button*>(w) && !dynamic_cast<Fl_Check_Button*>(w) &&
                    !dynamic_cast<Fl_Round_Button*>(w);
         }},
        {Check, is((Fl_Check_Button*)nullptr)},
        {Radio, is((Fl_Round_Button*)nullptr)},
        {NumberEdit, is((Fl_Int_Input*)nullptr)},
        {FixedEdit, is((Fl_Input*)nullptr)},
        {SimpleCombo, is((Fl_Group*)nullptr)},
        {DropDown, is((Fl_Input_Choice*)nullptr)},
        {DropList, is((Fl_Choice*)nullptr)},
        {List, is((Fl_Hold_Browser*)nullptr)},
        {View, is((Fl_Hold_Browser*)nullptr)},
        {Spin, is((Fl_Group*)nullptr)},
        {Progress, is((Fl_Progress*)nullptr)},
        {CentredText, [](Fl_Widget* w) { return w != nullptr; }},
        {BlackFrame, [](Fl_Widget* w) { return w != nullptr; }},
        {Group, [](Fl_Widget* w) { return w != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Fl_Widget* widget = As<Fl_Widget>(c.id);
        // Stops the test on a null widget, since the checks below dereference it.
        ASSERT_TRUE(c.isKind(widget));
        EXPECT_EQ(widget->window(), &Window());
        const WindowRecord* r = FindWindowRecord(Control(c.id));
        EXPECT_EQ(widget->x(), r->x);
        EXPECT_EQ(widget->y(), r->y + MenuBarHeight);
        EXPECT_EQ(widget->w(), r->width);
        // The model keeps the full height with the opened list, while the widget takes just the
        // closed part.
        bool dropDown = c.id == DropDown || c.id == DropList;
        EXPECT_EQ(widget->h(), dropDown ? ComboEditHeight : r->height);
        EXPECT_TRUE(widget->visible());
        EXPECT_TRUE(widget->active());
    }
    EXPECT_EQ(As<Fl_Widget>(Push)->x(), Px(5));
    EXPECT_EQ(As<Fl_Widget>(Push)->y(), Py(65));
}

TEST_F(FltkBackendTest, WidgetsShowTheModelsTextsAndStates) {
    EXPECT_STREQ(As<Fl_Button>(Push)->label(), "Push");
    EXPECT_STREQ(As<Fl_Widget>(CentredText)->label(), "Centred text");
    EXPECT_STREQ(As<Fl_Widget>(Group)->label(), "Group");
    EXPECT_STREQ(As<Fl_Input>(NumberEdit)->value(), "12");
    EXPECT_TRUE(As<Fl_Input>(FixedEdit)->readonly());
    EXPECT_FALSE(As<Fl_Input>(NumberEdit)->readonly());
    EXPECT_EQ(As<Fl_Button>(PushLike)->value(), 0);

    // From here the model is changed and the widgets are read with no event handling in between,
    // so these changes must take effect at once.
    SetWindowText(Control(Push), "Pushed");
    SetWindowText(Control(NumberEdit), "345");
    SetWindowText(Control(CentredText), "Other text");
    ButtonSetCheck(Control(PushLike), BST_CHECKED);
    ButtonSetCheck(Control(Check), BST_CHECKED);
    ProgressSetPos(Control(Progress), 40);
    EnableWindow(Control(Push), false);
    ShowWindow(Control(FixedEdit), SW_HIDE);

    EXPECT_STREQ(As<Fl_Button>(Push)->label(), "Pushed");
    EXPECT_STREQ(As<Fl_Input>(NumberEdit)->value(), "345");
    EXPECT_STREQ(As<Fl_Widget>(CentredText)->label(), "Other text");
    EXPECT_EQ(As<Fl_Button>(PushLike)->value(), 1);
    EXPECT_EQ(As<Fl_Check_Button>(Check)->value(), 1);
    EXPECT_FLOAT_EQ(As<Fl_Progress>(Progress)->value(), 40.0f);
    EXPECT_FALSE(As<Fl_Widget>(Push)->active());
    EXPECT_FALSE(As<Fl_Widget>(FixedEdit)->visible());

    MoveWindow(Control(Push), 7, 9, 50, 20, true);
    // The move is given in client coordinates: x stays as it is and y gains the menu bar.
    EXPECT_EQ(As<Fl_Widget>(Push)->x(), 7);
    EXPECT_EQ(As<Fl_Widget>(Push)->y(), 9 + MenuBarHeight);
    EXPECT_EQ(As<Fl_Widget>(Push)->w(), 50);

    SetWindowText(dialog_, "Renamed");
    EXPECT_STREQ(Window().label(), "Renamed");
}

TEST_F(FltkBackendTest, ListsShowTheirEntriesSelectionAndColumns) {
    Hwnd combo = Control(SimpleCombo);
    for (const char* name : {"delta", "Alpha", "charlie", "bravo"}) ListAddString(combo, name);
    // 400 entries are far more than the list can show, so selecting the last one has to scroll it.
    for (int i = 0; i < 400; ++i) ListAddString(Control(List), ("entry\t" + std::to_string(i)).c_str());
    ListSetTabStops(Control(List), {40, 60});
    ListSetCurSel(combo, 2);
    ListSetCurSel(Control(List), 399);
    ListAddString(Control(DropList), "one");
    ListAddString(Control(DropList), "a&b");
    ListSetCurSel(Control(DropList), 1);
    ListViewInsertItem(Control(View), 0, "tool", 0);
    ListViewInsertItem(Control(View), 0, "other", 0);
    ListViewSetItemState(Control(View), 1, LVIS_SELECTED, LVIS_SELECTED);

    auto* group = As<Fl_Group>(SimpleCombo);
    ASSERT_EQ(group->children(), 2);
    auto* edit = dynamic_cast<Fl_Input*>(group->child(0));
    auto* lines = dynamic_cast<Fl_Browser*>(group->child(1));
    ASSERT_TRUE(edit && lines);
    ASSERT_EQ(lines->size(), 4);
    const char* sorted[] = {"Alpha", "bravo", "charlie", "delta"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(lines->text(i + 1), sorted[i]);
    EXPECT_EQ(lines->value(), 3);
    EXPECT_STREQ(edit->value(), "charlie");

    auto* list = As<Fl_Browser>(List);
    ASSERT_EQ(list->size(), 400);
    EXPECT_STREQ(list->text(400), "entry\t399");
    EXPECT_EQ(list->value(), 400);
    EXPECT_GT(list->position(), 0);  // scrolled to show it
    const int* columns = list->column_widths();
    // Tab stops are distances from the left edge, FLTK columns are widths. Stops at 40 and 60
    // units thus become Px(40) and the difference between the two, with a 0 to end the array.
    EXPECT_EQ(columns[0], Px(40));
    EXPECT_EQ(columns[1], Px(60) - Px(40));
    EXPECT_EQ(columns[2], 0);

    auto* choice = As<Fl_Choice>(DropList);
    EXPECT_EQ(choice->value(), 1);
    EXPECT_STREQ(choice->text(), "a&&b");  // shown literally, not as a mnemonic

    auto* view = As<Fl_Browser>(View);
    ASSERT_EQ(view->size(), 2);
    EXPECT_STREQ(view->text(1), "other");
    EXPECT_EQ(view->value(), 2);

    // Entries are shown anew once the model is done changing them.
    ListDeleteString(combo, 0);
    ListResetContent(Control(List));
    // Gives the backend a turn before the widgets are read. The pointers taken earlier are used
    // again, so the same widgets must be refilled rather than replaced.
    backend_->Wait(0);
    EXPECT_EQ(lines->size(), 3);
    EXPECT_STREQ(lines->text(1), "bravo");
    EXPECT_EQ(list->size(), 0);
}

TEST_F(FltkBackendTest, MenuBarShowsChecksGreyedItemsAndSeparators) {
    Fl_Menu_Bar& bar = MenuBar();
    const Fl_Menu_Item* open = FindMenuItem(bar, "&Open\tCtrl+O");
    const Fl_Menu_Item* greyed = FindMenuItem(bar, "&Greyed");
    const Fl_Menu_Item* more = FindMenuItem(bar, "&More");
    const Fl_Menu_Item* exit = FindMenuItem(bar, "E&xit");
    ASSERT_TRUE(open && greyed && more && exit && FindMenuItem(bar, "Inner"));
    EXPECT_TRUE(open->checkbox() && open->value());
    // FLTK has no separator item of its own here: the line is a flag on the item before it.
    EXPECT_TRUE(open->flags & FL_MENU_DIVIDER);
    EXPECT_FALSE(greyed->active());
    EXPECT_TRUE(more->submenu());
    EXPECT_FALSE(exit->checkbox());

    CheckMenuItem(GetMenu(dialog_), OpenCommand, MF_UNCHECKED);
    CheckMenuItem(GetMenu(dialog_), ExitCommand, MF_CHECKED);
    EnableMenuItem(GetMenu(dialog_), GreyedCommand, MF_ENABLED);
    // Changing a mark may rebuild the item array, so the items are looked up again instead of
    // using the old pointers.
    open = FindMenuItem(bar, "&Open\tCtrl+O");
    exit = FindMenuItem(bar, "E&xit");
    EXPECT_TRUE(open->checkbox() && !open->value());  // checked once: stays a toggle
    EXPECT_TRUE(exit->checkbox() && exit->value());
    EXPECT_TRUE(FindMenuItem(bar, "&Greyed")->active());
}

TEST_F(FltkBackendTest, PickingAMenuItemPostsItsCommandAndKeepsTheModelsMark) {
    ShowAt(Fl::w() - Window().w(), Fl::h() - Window().h());  // input reaches shown windows only
    Fl_Menu_Bar& bar = MenuBar();
    // picked() does what a choice by the user would do, without a pointer. The greyed item is
    // picked as well, to show that no command comes out of it.
    bar.picked(FindMenuItem(bar, "&Open\tCtrl+O"));
    bar.picked(FindMenuItem(bar, "&Greyed"));
    bar.picked(FindMenuItem(bar, "Inner"));
    Messages();
    EXPECT_NE(FindCommand(OpenCommand, 0), nullptr);
    EXPECT_EQ(FindCommand(GreyedCommand, 0), nullptr);
    EXPECT_NE(FindCommand(InnerCommand, 0), nullptr);
    // FLTK flips a toggle item when it is picked; the model decides.
    EXPECT_TRUE(FindMenuItem(bar, "&Open\tCtrl+O")->value());
}

TEST_F(FltkBackendTest, RemovingTheMenuGivesTheClientAreaTheWholeWindow) {
    SetMenu(dialog_, 0);
    EXPECT_EQ(backend_->MenuBarFor(dialog_), nullptr);
    // The window loses the height of the bar while the client area keeps its size. Widgets move
    // up, so here client and widget coordinates are the same.
    EXPECT_EQ(Window().h(), DialogUnitsToPixelsY(200));
    EXPECT_EQ(As<Fl_Widget>(Push)->y(), DialogUnitsToPixelsY(65));
    EXPECT_EQ(backend_->CanvasFor(dialog_)->y(), 0);
}

TEST_F(FltkBackendTest, WidgetCallbacksReachTheModel) {
    ShowAt(0, Fl::h() - Window().h());  // input reaches shown windows only
    // do_callback() runs the handler that a user action would run, so no input tool is needed for
    // this test.
    As<Fl_Button>(Push)->do_callback();
    As<Fl_Button>(PushLike)->do_callback();
    auto* spin = As<Fl_Group>(Spin);
    // Child 0 steps up and child 1 down. Two steps up and one down give 1, counted from position 0
    // and not from the 12 that the edit showed at first.
    spin->child(0)->do_callback();  // up
    spin->child(0)->do_callback();
    spin->child(1)->do_callback();  // down
    Window().do_callback();         // the close box
    Messages();
    EXPECT_NE(FindCommand(Push, BN_CLICKED), nullptr);
    EXPECT_NE(FindCommand(PushLike, BN_CLICKED), nullptr);
    EXPECT_EQ(ButtonGetCheck(Control(PushLike)), BST_CHECKED);
    EXPECT_EQ(As<Fl_Button>(PushLike)->value(), 1);
    EXPECT_EQ(UpDownGetPos(Control(Spin)), 1);
    EXPECT_STREQ(As<Fl_Input>(NumberEdit)->value(), "1");  // the buddy follows
    EXPECT_NE(Find(WM_VSCROLL), nullptr);
    // The close box only asks: the dialog gets WM_CLOSE and is still there to be checked.
    EXPECT_NE(Find(WM_CLOSE, [&](const Msg& m) { return m.hwnd == dialog_; }), nullptr);
}

// One test for everything that needs the window on the screen, unobscured,
// so that test processes running side by side do not cover each other.
TEST_F(FltkBackendTest, OnTheScreen) {
    ShowAt(0, 0);
    ASSERT_TRUE(Window().shown());
    ASSERT_LT(Window().x(), 10);  // in the corner (FLTK keeps clear of 0, 0)
    ASSERT_TRUE(XdoTool("version")) << "xdotool is needed";
    {
        SCOPED_TRACE("the canvas shows beneath controls and through frames");
        // ColorRef keeps red in the low byte, whereas ShownPixel returns it in the high one. Red
        // is therefore 0x0000FF here and 0xFF0000 in the checks.
        constexpr ColorRef Red = 0x000000FF, Blue = 0x00FF0000;
        FillCanvas(Red);
        Settle();
        // A spot right of the closed drop-down list and above the list view, where no control
        // covers the canvas.
        int freeX = Px(185), freeY = DialogUnitsToPixelsY(125);
        EXPECT_EQ(ShownPixel(freeX, freeY), 0xFF0000u);
        const Fl_Widget* frame = backend_->WidgetFor(Control(BlackFrame));
        int frameX = frame->x(), frameY = frame->y() - MenuBarHeight;
        int insideX = frameX + frame->w() / 2, insideY = frameY + frame->h() / 2;
        EXPECT_EQ(ShownPixel(frameX, frameY), 0x000000u);  // its outline
        EXPECT_EQ(ShownPixel(insideX, insideY), 0xFF0000u);
        const Fl_Widget* label = backend_->WidgetFor(Control(CentredText));
        // The lower left corner of the label, where the centred text leaves the background free.
        int labelX = label->x() + 1, labelY = label->y() - MenuBarHeight + label->h() - 2;
        EXPECT_EQ(ShownPixel(labelX, labelY), 0xF0F0F0u);  // statics have the face colour behind them

        // The canvas changes under the controls: they are drawn again over it.
        FillCanvas(Blue);
        Settle();
        EXPECT_EQ(ShownPixel(freeX, freeY), 0x0000FFu);
        EXPECT_EQ(ShownPixel(insideX, insideY), 0x0000FFu);
        const Fl_Widget* push = backend_->WidgetFor(Control(Push));
        // Near the left edge of the button, away from its caption. The exact shade does not
        // matter, only that neither canvas colour has covered the button.
        std::uint32_t button = ShownPixel(push->x() + 4, push->y() - MenuBarHeight + push->h() / 2);
        EXPECT_NE(button, 0x0000FFu);
        EXPECT_NE(button, 0xFF0000u);
        EXPECT_EQ(ShownPixel(labelX, labelY), 0xF0F0F0u);
    }
    {
        SCOPED_TRACE("the mouse on the canvas makes mouse messages in client coordinates");
        int x = Px(170), y = DialogUnitsToPixelsY(110);
        auto at = [&](int cx, int cy) { return std::to_string(ScreenX(cx)) + " " + std::to_string(ScreenY(cy)); };
        // Step by step: FLTK folds the moves it reads in one go into the next click.
        ASSERT_TRUE(XdoTool("mousemove " + at(x, y) + " mousedown 1"));
        ASSERT_TRUE(PumpUntil([&] { return Find(WM_LBUTTONDOWN) != nullptr; }));
        ASSERT_TRUE(XdoTool("mousemove " + at(x + 20, y + 30)));
        // A move counts only with the left button held, so moves made before the press cannot
        // satisfy the wait.
        ASSERT_TRUE(PumpUntil([&] { return Find(WM_MOUSEMOVE, [](const Msg& m) { return m.wParam & MK_LBUTTON; }); }));
        ASSERT_TRUE(XdoTool("mouseup 1"));
        ASSERT_TRUE(PumpUntil([&] { return Find(WM_LBUTTONUP) != nullptr; }));
        const Msg* down = Find(WM_LBUTTONDOWN);
        const Msg* up = Find(WM_LBUTTONUP);
        EXPECT_EQ(down->hwnd, dialog_);
        EXPECT_EQ(PointFromLParam(down->lParam), (Point{x, y}));
        EXPECT_EQ(down->wParam & MK_LBUTTON, MK_LBUTTON);
        EXPECT_EQ(PointFromLParam(up->lParam), (Point{x + 20, y + 30}));
        // The flags describe the state after the event, so the release no longer reports the
        // button as held.
        EXPECT_EQ(up->wParam & MK_LBUTTON, 0u);

        // Inside a frame the canvas beneath gets the mouse; the right button too.
        const Fl_Widget* frame = backend_->WidgetFor(Control(BlackFrame));
        // 10 pixels in from the corner is past the outline, inside the hollow part of the frame.
        int fx = frame->x() + 10, fy = frame->y() - MenuBarHeight + 10;
        ASSERT_TRUE(Click(fx, fy, 3));
        ASSERT_TRUE(PumpUntil([&] { return Find(WM_RBUTTONUP) != nullptr; }));
        const Msg* right = Find(WM_RBUTTONDOWN);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(PointFromLParam(right->lParam), (Point{fx, fy}));
        EXPECT_EQ(right->wParam & MK_RBUTTON, MK_RBUTTON);
    }
    int x, y;
    {
        SCOPED_TRACE("a click on a push-like check box checks it");
        Middle(PushLike, x, y);
        ASSERT_TRUE(Click(x, y));
        ASSERT_TRUE(PumpUntil([&] { return FindCommand(PushLike, BN_CLICKED) != nullptr; }));
        EXPECT_EQ(ButtonGetCheck(Control(PushLike)), BST_CHECKED);
        EXPECT_EQ(As<Fl_Button>(PushLike)->value(), 1);
    }
    {
        SCOPED_TRACE("typing goes to the focused edit; a key it does not use goes to the window");
        Middle(NumberEdit, x, y);
        ASSERT_TRUE(Click(x, y));
        // Ctrl+A selects the old text, so the typed 7 replaces 12 instead of being added to it.
        ASSERT_TRUE(XdoTool("key ctrl+a type 7"));
        ASSERT_TRUE(PumpUntil([&] { return GetWindowText(Control(NumberEdit)) == "7"; }));
        EXPECT_NE(FindCommand(NumberEdit, EN_CHANGE), nullptr);
        // The edit has used this key, so the dialog must not get it as well.
        EXPECT_EQ(Find(WM_KEYDOWN, [](const Msg& m) { return m.wParam == '7'; }), nullptr);
        ASSERT_TRUE(XdoTool("key F1"));
        // Waits for the release, as the press comes before it and is then in the list too.
        ASSERT_TRUE(PumpUntil([&] { return Find(WM_KEYUP, [](const Msg& m) { return m.wParam == VK_F1; }); }));
        const Msg* f1 = Find(WM_KEYDOWN, [](const Msg& m) { return m.wParam == VK_F1; });
        ASSERT_NE(f1, nullptr);
        EXPECT_EQ(f1->hwnd, dialog_);
    }
    {
        SCOPED_TRACE("a double click on a list entry selects it, then reports the double click");
        ListAddString(Control(List), "alpha");
        ListAddString(Control(List), "beta");
        Settle();
        const Fl_Widget* list = backend_->WidgetFor(Control(List));
        // 20 pixels across and 8 down falls on the first entry, alpha, which has index 0.
        ASSERT_TRUE(Click(list->x() + 20, list->y() - MenuBarHeight + 8, 1, 2));
        ASSERT_TRUE(PumpUntil([&] { return FindCommand(List, LBN_DBLCLK) != nullptr; }));
        EXPECT_NE(FindCommand(List, LBN_SELCHANGE), nullptr);
        EXPECT_EQ(ListGetCurSel(Control(List)), 0);

        // End and Home move the selection as the arrows do.
        ASSERT_TRUE(XdoTool("key End"));
        ASSERT_TRUE(PumpUntil([&] { return ListGetCurSel(Control(List)) == 1; }));
        ASSERT_TRUE(XdoTool("key Home"));
        EXPECT_TRUE(PumpUntil([&] { return ListGetCurSel(Control(List)) == 0; }));
    }
    {
        SCOPED_TRACE("a disabled window swallows clicks");
        Middle(Push, x, y);
        EnableWindow(dialog_, false);
        ASSERT_TRUE(Click(x, y));
        // Nothing is expected to arrive, so there is no condition to wait for and the full 20
        // rounds are spent.
        PumpUntil({}, 20);
        // This holds only as long as no earlier step of the test clicks Push, since older messages
        // stay in the list.
        EXPECT_EQ(FindCommand(Push, BN_CLICKED), nullptr);
        EnableWindow(dialog_, true);
        // The same click has to work once the window is enabled, which shows that the first one
        // did not simply miss the button.
        ASSERT_TRUE(Click(x, y));
        EXPECT_TRUE(PumpUntil([&] { return FindCommand(Push, BN_CLICKED) != nullptr; }));
    }
}

// What the modal dialog's procedure saw while its loop ran.
struct ModalSeen {
    // The dialog procedure is a plain function, so it passes its findings to the test through this
    // global. The defaults are the failing values: if the procedure never ran, the owner would
    // still count as enabled and the dialog as not shown.
    FltkBackend* backend = nullptr;
    Hwnd owner = 0;
    bool ownerEnabled = true;
    bool shown = false;
    Hwnd dialog = 0;
} modalSeen;

LResult ModalDialogProc(Hwnd hwnd, std::uint32_t message, WParam, LParam) {
    if (message == WM_INITDIALOG) {
        // Out of the way of other tests' windows on the same display.
        MoveWindow(hwnd, Fl::w() - 200, 0, 150, 65, false);
        // The state is recorded from a timer and not from WM_INITDIALOG, because the timer fires
        // only once the modal loop is handling messages.
        SetTimer(hwnd, 1, 30);
        return 1;
    }
    if (message == WM_TIMER) {
        modalSeen.dialog = hwnd;
        modalSeen.ownerEnabled = IsWindowEnabled(modalSeen.owner);
        auto* window = dynamic_cast<Fl_Window*>(const_cast<Fl_Widget*>(modalSeen.backend->WidgetFor(hwnd)));
        modalSeen.shown = window && window->shown();
        // Ends the loop, and 5 becomes the result of DialogBoxParam. Without this call the test
        // would not return.
        EndDialog(hwnd, 5);
    }
    return 0;
}

TEST_F(FltkBackendTest, AModalDialogRunsWithItsOwnerDisabledAndEndsWithItsCode) {
    // Sets the backend and the owner, and puts the other fields back to their failing defaults.
    modalSeen = {backend_.get(), dialog_};
    // Does not return until the dialog has ended, so the findings are complete in the checks
    // below.
    EXPECT_EQ(DialogBoxParam(ModalDialog, dialog_, ModalDialogProc, 0), 5);
    EXPECT_TRUE(modalSeen.shown);
    EXPECT_FALSE(modalSeen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(dialog_));
    EXPECT_EQ(backend_->WidgetFor(modalSeen.dialog), nullptr);
}

TEST_F(FltkBackendTest, DestroyedWindowsTakeTheirWidgetsAlong) {
    Hwnd push = Control(Push);
    DestroyWindow(push);
    EXPECT_EQ(backend_->WidgetFor(push), nullptr);
    // The handle has to be fetched while the dialog still exists. It then shows that destroying a
    // dialog takes the widgets of its controls along.
    Hwnd list = Control(List);
    DestroyWindow(dialog_);
    EXPECT_EQ(backend_->WidgetFor(dialog_), nullptr);
    EXPECT_EQ(backend_->WidgetFor(list), nullptr);
    Settle();  // the toolkit deletes them now
}

}  // namespace
}  // namespace kq
