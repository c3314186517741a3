#pragma once
// The window manager model: windows, dialogs built from templates, controls
// with their state, menus, accelerators, the message queue, timers, painting
// and capture. It owns every piece of window state, as the system's window
// manager does; a backend (desktop or headless) only shows it and feeds it
// input. The calls keep the names and the message numbers of the Windows
// calls they stand for, so window code reads the same on either.
//
// One model is current per process (a window manager is a process-wide
// service); ScopedWindowSystem installs a fresh one. Without one, every call
// does nothing and answers 0 / false / empty.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/drawn_text.h"
#include "platform/rect.h"
#include "platform/resources.h"
#include "platform/window_types.h"

namespace kq {

class WindowBackend;
class WindowManager;
struct MenuItem;

using WindowProc = LResult (*)(Hwnd, std::uint32_t, WParam, LParam);
// Nonzero: handled; zero: the dialog manager's own processing follows.
using DialogProc = LResult (*)(Hwnd, std::uint32_t, WParam, LParam);

struct WindowClass {
    std::string name;
    WindowProc proc = nullptr;
    std::uint32_t style = 0;
    bool hasBackground = true;
    ColorRef background = 0x00C0C0C0;  // the light-grey stock brush
};

// --- installing a model ------------------------------------------------------

class ScopedWindowSystem {
public:
    explicit ScopedWindowSystem(WindowBackend& backend);
    // Destroys every window still open, then restores the model before.
    ~ScopedWindowSystem();
    ScopedWindowSystem(const ScopedWindowSystem&) = delete;
    ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

    WindowManager& Manager() { return *manager_; }

private:
    std::unique_ptr<WindowManager> manager_;
    WindowManager* previous_;
};

WindowManager* CurrentWindowManager();

// --- classes, creation, destruction ------------------------------------------

// False when a class of that name exists already (or no model is current).
bool RegisterClass(const WindowClass& windowClass);
bool ClassExists(std::string_view name);
// Successful registrations since the model was installed.
int ClassRegistrationCount();

// Sends WM_CREATE; a window whose WM_CREATE answers -1 is destroyed and 0
// returned. CW_USEDEFAULT in x, y, width or height picks a default. A child
// (WS_CHILD) is placed in its parent's client area; `id` is its control id.
Hwnd CreateWindowEx(std::uint32_t exStyle, std::string_view className, const char* title, std::uint32_t style,
                    int x, int y, int width, int height, Hwnd parent, MenuHandle menu, int id = 0);
// A modeless dialog from a registered template: controls made, WM_SETFONT,
// WM_INITDIALOG (wParam 0, lParam = param) sent, shown when the template is
// visible. 0 when the template is missing.
Hwnd CreateDialogParam(int templateId, Hwnd owner, DialogProc proc, LParam param);
// The modal form: the owner is disabled, a nested loop runs until EndDialog,
// and its code is returned (-1 when the template is missing). Thread messages
// that arrive meanwhile are kept and posted again after the loop; a quit
// message ends the loop and is posted again.
LResult DialogBoxParam(int templateId, Hwnd owner, DialogProc proc, LParam param);
bool EndDialog(Hwnd dialog, LResult code);
// WM_DESTROY goes to the window and then to its children and owned windows,
// which are destroyed with it.
bool DestroyWindow(Hwnd hwnd);
bool IsWindow(Hwnd hwnd);

// The default processing: WM_CLOSE destroys the window, WM_PAINT erases
// what needs it with the class background and validates, WM_SETTEXT sets
// the text; everything else answers 0.
LResult DefWindowProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);

// --- messages ------------------------------------------------------------------

// Calls the window's procedure (a dialog's: its dialog procedure first).
LResult SendMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);
bool PostMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);
void PostThreadMessage(std::uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int code);
// Posted messages first, in order; then WM_PAINT for a window with an update
// region; then WM_TIMER for a due timer. Waits in the backend while there is
// nothing. False for the quit message (its code in msg.wParam).
bool GetMessage(Msg& msg);
// The same without waiting; `remove` false leaves the message queued.
bool PeekMessage(Msg& msg, bool remove);
// Posts WM_CHAR for a key down that makes a character.
bool TranslateMessage(const Msg& msg);
// The dialog manager's keys for a message meant for the dialog or one of
// its controls: Return presses the focused push button, else the default
// push button (BS_DEFPUSHBUTTON), else IDOK; Escape presses IDCANCEL; Tab
// and Shift+Tab move the focus between WS_TABSTOP controls; Alt with a
// letter reaches the control whose caption underlines it ("&File"): a
// button is pressed, a label hands the focus to the control after it.
// True when the message was used up.
bool IsDialogMessage(Hwnd dialog, const Msg& msg);
// The first visible, enabled WS_TABSTOP control of the dialog, or 0.
Hwnd FirstTabStop(Hwnd dialog);
LResult DispatchMessage(const Msg& msg);
// A key down that matches the table sends WM_COMMAND (id, high word 1) to
// the window; true when it did.
bool TranslateAccelerator(Hwnd hwnd, AcceleratorHandle table, const Msg& msg);
// For tests and loops: true when nothing is queued, no window needs painting
// and no timer is due.
bool QueueIdle();

// Blocks for the time without handling any message (what is on screen stays).
void Sleep(int ms);

// --- timers --------------------------------------------------------------------

// Replaces a timer of the same window and id. Timers fire in due order
// (equal times: in the order they were set), each at most once per due time.
bool SetTimer(Hwnd hwnd, WParam id, int elapseMs);
bool KillTimer(Hwnd hwnd, WParam id);

// --- painting ------------------------------------------------------------------

struct PaintStruct {
    Rect paint{0, 0, -1, -1};  // bounding rectangle of the update region, inclusive
    bool erase = false;
};

// Null area: the whole client area. Areas are inclusive client rectangles.
bool InvalidateRect(Hwnd hwnd, const Rect* area, bool erase);
bool ValidateRect(Hwnd hwnd, const Rect* area);
// The bounding rectangle of the update region; false when it is empty.
bool GetUpdateRect(Hwnd hwnd, Rect* area);
// Sends WM_PAINT at once when the window has an update region.
bool UpdateWindow(Hwnd hwnd);
// A context on the window's client canvas, valid until EndPaint. The update
// region is taken (and erased with the class background when asked).
DeviceContext* BeginPaint(Hwnd hwnd, PaintStruct& paint);
void EndPaint(Hwnd hwnd, const PaintStruct& paint);
// A context on the client canvas outside WM_PAINT (null without a canvas);
// the backend is told of the change when it is released.
DeviceContext* GetDC(Hwnd hwnd);
void ReleaseDC(Hwnd hwnd, DeviceContext* dc);
// The client canvas of a window that is not a control (null for controls).
Canvas* WindowCanvas(Hwnd hwnd);
ColorRef GetSysColor(int index);

// --- window state ----------------------------------------------------------------

bool SetWindowText(Hwnd hwnd, std::string_view text);
std::string GetWindowText(Hwnd hwnd);
// A top-level window's large icon (WM_SETICON with ICON_BIG): the id of an
// icon resource, 0 for none. False for a window that does not exist.
bool SetWindowIcon(Hwnd hwnd, int iconId);
bool ShowWindow(Hwnd hwnd, int command);  // answers whether it was visible
bool IsWindowVisible(Hwnd hwnd);
bool EnableWindow(Hwnd hwnd, bool enable);  // answers whether it was disabled
bool IsWindowEnabled(Hwnd hwnd);
// Child positions are in the parent's client area; top-level ones on screen.
bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint);
Rect GetWindowRect(Hwnd hwnd);  // inclusive
Rect GetClientRect(Hwnd hwnd);  // inclusive, from (0, 0)
// The smallest size the user may give the window, as its WM_GETMINMAXINFO
// answers ((0, 0): no limit).
Point GetMinTrackSize(Hwnd hwnd);
// The screen as the backend shows it: SM_CXSCREEN, SM_CYSCREEN; the work
// area is the screen without panels and docks (inclusive).
int GetSystemMetrics(int index);
Rect GetWorkArea();
Hwnd GetParent(Hwnd hwnd);
Hwnd GetDlgItem(Hwnd dialog, int id);
int GetDlgCtrlID(Hwnd hwnd);
// Gives a control another id (the window manager's GWLP_ID); answers the one before.
int SetDlgCtrlID(Hwnd hwnd, int id);
std::vector<Hwnd> ChildWindows(Hwnd hwnd);  // in creation order
LParam SetWindowUserData(Hwnd hwnd, LParam value);  // answers the value before
LParam GetWindowUserData(Hwnd hwnd);
std::uint32_t GetWindowStyle(Hwnd hwnd);
std::string GetClassName(Hwnd hwnd);
Hwnd SetFocus(Hwnd hwnd);
Hwnd GetFocus();
Hwnd SetCapture(Hwnd hwnd);
bool ReleaseCapture();
Hwnd GetCapture();
// High bit set while the key is down (as the input reported it).
std::int16_t GetKeyState(int virtualKey);

// --- menus and accelerators ----------------------------------------------------

MenuHandle LoadMenu(int id);  // 0 when no such template
bool SetMenu(Hwnd hwnd, MenuHandle menu);
MenuHandle GetMenu(Hwnd hwnd);
bool DestroyMenu(MenuHandle menu);
// Items are found by command id at any depth. Answers the state before, or
// MenuItemMissing.
std::uint32_t CheckMenuItem(MenuHandle menu, int id, std::uint32_t check);
std::uint32_t EnableMenuItem(MenuHandle menu, int id, std::uint32_t enable);
std::uint32_t GetMenuState(MenuHandle menu, int id);
AcceleratorHandle LoadAccelerators(int id);
// A shortcut menu of the items at the screen point, for the owner: the
// chosen command's id (as TrackPopupMenu with TPM_RETURNCMD), 0 when none
// was chosen. A greyed item, or one the menu does not hold, is never chosen.
int TrackPopupMenu(const std::vector<MenuItem>& items, Point screen, Hwnd owner);

// --- controls --------------------------------------------------------------------

// List boxes and combo boxes. Sorted lists insert without regard to case.
// Answers are indexes, or -1.
int ListAddString(Hwnd list, std::string_view text);
// Adds many entries at once, with one change reported to the backend. A
// sorted list places them as one ListAddString after the other would: the
// texts in a stable case-blind order, each after the entries equal to it.
// Answers the count of entries afterwards.
int ListAddStrings(Hwnd list, std::vector<std::string> texts);
int ListInsertString(Hwnd list, int index, std::string_view text);  // -1: at the end
int ListDeleteString(Hwnd list, int index);                         // answers the count left
void ListResetContent(Hwnd list);
int ListGetCount(Hwnd list);
int ListGetCurSel(Hwnd list);
// -1 clears the selection; an index out of range clears it and answers -1.
int ListSetCurSel(Hwnd list, int index);
std::optional<std::string> ListGetText(Hwnd list, int index);
// The first entry after `start` (-1: from the top) that begins with the text,
// without regard to case, wrapping round; -1 when none.
int ListFindString(Hwnd list, int start, std::string_view prefix);
bool ListSetItemData(Hwnd list, int index, LParam data);
LParam ListGetItemData(Hwnd list, int index);
// Marks shown before the entries, one per entry in order (entries past the
// last mark get none), as one change. The texts stay as they are, and so
// do sorting, finding and selecting by them.
bool ListSetItemMarks(Hwnd list, std::vector<std::string> marks);
std::string ListGetItemMark(Hwnd list, int index);
// Tab stops in dialog units.
bool ListSetTabStops(Hwnd list, std::vector<int> stops);
int ListGetTopIndex(Hwnd list);
bool ListSetTopIndex(Hwnd list, int index);

int ButtonGetCheck(Hwnd button);
void ButtonSetCheck(Hwnd button, int state);

void ProgressSetRange(Hwnd bar, int minimum, int maximum);
int ProgressSetPos(Hwnd bar, int position);  // answers the position before
int ProgressSetStep(Hwnd bar, int step);     // answers the step before
int ProgressStepIt(Hwnd bar);                // wraps to the minimum past the maximum
int ProgressGetPos(Hwnd bar);

void UpDownSetRange(Hwnd updown, int minimum, int maximum);
// Clamped into the range; with UDS_SETBUDDYINT the buddy's text becomes the
// number (which makes an edit buddy send EN_CHANGE). Answers the position before.
int UpDownSetPos(Hwnd updown, int position);
int UpDownGetPos(Hwnd updown);
Hwnd UpDownSetBuddy(Hwnd updown, Hwnd buddy);
Hwnd UpDownGetBuddy(Hwnd updown);

int ListViewInsertColumn(Hwnd view, int index, std::string_view text, int width);
int ListViewInsertItem(Hwnd view, int index, std::string_view text, LParam data);
bool ListViewDeleteAllItems(Hwnd view);
int ListViewGetItemCount(Hwnd view);
std::string ListViewGetItemText(Hwnd view, int index);
LParam ListViewGetItemData(Hwnd view, int index);
// Sends LVN_ITEMCHANGED to the parent when the state changes.
bool ListViewSetItemState(Hwnd view, int index, std::uint32_t state, std::uint32_t mask);
std::uint32_t ListViewGetItemState(Hwnd view, int index, std::uint32_t mask);
// The next item after `start` (-1: from the first) with the flags, or -1.
int ListViewGetNextItem(Hwnd view, int start, int flags);

// --- input, as a backend or a test delivers it ---------------------------------
// Input to a window that is disabled, hidden or inside a disabled window is
// dropped. State changes happen at once; notifications are posted.

// A button: an automatic check box or radio button changes state first,
// then BN_CLICKED goes to the parent.
void InputClick(Hwnd control);
// The user picks an entry: CBN_SELCHANGE / LBN_SELCHANGE (list boxes only
// with LBS_NOTIFY).
void InputSelect(Hwnd list, int index);
// Selects, then CBN_DBLCLK / LBN_DBLCLK.
void InputDoubleClick(Hwnd list, int index);
// An edit's text typed anew: EN_CHANGE; a combo box's edit line: CBN_EDITCHANGE.
void InputEditText(Hwnd control, std::string_view text);
// An up-down arrow: the position moves by delta within the range, the buddy
// follows, WM_VSCROLL (SB_THUMBPOSITION, position) goes to the parent.
void InputSpin(Hwnd updown, int delta);
// The user focuses and selects a list view item.
void InputListViewSelect(Hwnd view, int index);
// A mouse message in the window's client coordinates; while a window has the
// capture, the message goes to it, converted to its client coordinates.
void InputMouse(Hwnd hwnd, std::uint32_t message, WParam keys, int x, int y);
// WM_KEYDOWN / WM_KEYUP to the window (0: the focus window, else the active one).
void InputKey(Hwnd hwnd, int virtualKey, bool down);
void InputChar(Hwnd hwnd, int character);
// The user asks for a control's shortcut menu (a right click on it, or the
// menu key), at a screen point: WM_CONTEXTMENU (wParam the control) goes to
// its parent.
void InputContextMenu(Hwnd control, int screenX, int screenY);
// A menu item chosen: WM_COMMAND (id, high word 0). Greyed items do nothing.
void InputMenuCommand(Hwnd hwnd, int id);
// The close box: WM_CLOSE.
void InputClose(Hwnd hwnd);
// Files dropped on a window: WM_DROPFILES, sent at once to the window's
// top-level window.
void InputDropFiles(Hwnd hwnd, const std::vector<std::string>& paths);
// The user moved or sized a top-level window (client size). Only a window
// with WS_THICKFRAME changes size, never below its minimum track size; the
// window hears WM_SIZE and is painted afresh.
void InputPlaceWindow(Hwnd hwnd, int x, int y, int width, int height);

// --- common dialogs -------------------------------------------------------------

struct FileDialogRequest {
    Hwnd owner = 0;
    std::string title;
    // Pairs of a label and patterns separated by ';', e.g. {"MPQ files", "*.mpq"}.
    std::vector<std::pair<std::string, std::string>> filters;
    std::string initialDirectory;
    std::string fileName;  // proposed name
    std::string defaultExtension;
    // A folder is chosen, not a file (the filters do not apply).
    bool chooseFolder = false;
    // 1-based position of the filter shown first (0: the first).
    int filterIndex = 0;
    // When set, receives the 1-based position of the filter the user chose
    // (0 when the backend cannot tell).
    int* chosenFilterIndex = nullptr;
};
// The chosen path, or nothing when cancelled.
std::optional<std::string> GetOpenFileName(const FileDialogRequest& request);
// A name chosen without an extension gets that of the filter chosen (when
// its pattern is one "*.ext"), else the default extension.
std::optional<std::string> GetSaveFileName(const FileDialogRequest& request);
std::string WithSaveExtension(std::string path, const FileDialogRequest& request, int chosenFilter);
// The chosen colour, or nothing when cancelled.
std::optional<ColorRef> ChooseColor(Hwnd owner, ColorRef initial);

// --- reading the model (backends and tests) -------------------------------------

enum class ControlKind {
    None,  // a window or dialog: has a canvas
    Static,
    Frame,  // black or etched static frame: an outline only
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Edit,
    ComboBox,
    ListBox,
    ListView,
    UpDown,
    Progress,
};

struct ListItem {
    std::string text;
    LParam data = 0;
    std::uint32_t state = 0;  // list views: LVIS_*
    // A short mark shown before the text and not part of it (list boxes and
    // combo box lists).
    std::string mark = {};
};

struct ListViewColumn {
    std::string text;
    int width = 0;
};

struct MenuItem {
    std::string text;
    int id = 0;
    std::uint32_t flags = 0;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::vector<MenuItem> items;
};

struct WindowRecord {
    Hwnd hwnd = 0;
    Hwnd parent = 0;  // children only
    Hwnd owner = 0;   // top-level windows owned by another
    std::string className;
    ControlKind kind = ControlKind::None;
    bool isDialog = false;
    int id = 0;
    std::string text;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    bool enabled = true;
    LParam userData = 0;
    // Controls.
    std::vector<ListItem> items;
    int selection = -1;
    int topIndex = 0;
    int check = BST_UNCHECKED;
    int rangeMin = 0, rangeMax = 100, position = 0, step = 10;
    Hwnd buddy = 0;
    std::vector<int> tabStops;  // dialog units
    std::vector<ListViewColumn> columns;
    // Windows with a canvas.
    Canvas canvas;
    bool hasUpdate = false;
    Rect update{0, 0, -1, -1};
    bool erasePending = false;
    MenuHandle menu = 0;
    std::vector<DrawnText> drawnTexts;  // texts drawn and not painted over since
    const void* font = nullptr;         // as WM_SETFONT gave it
    int icon = 0;                       // icon resource id; 0: none
};

// Null when the window does not exist.
const WindowRecord* FindWindowRecord(Hwnd hwnd);
// Every live window in creation order.
std::vector<Hwnd> AllWindows();
// Top-level windows (no parent) in creation order.
std::vector<Hwnd> TopLevelWindows();
// The items of a menu bar; null for an unknown handle.
const std::vector<MenuItem>* FindMenuItems(MenuHandle menu);
const std::vector<DrawnText>& DrawnTexts(Hwnd hwnd);
// The window a dialog of that template id was last created as (0: none live).
Hwnd FindDialogByTemplate(int templateId);

}  // namespace kq
