/*
 * Gives messages, styles and keys their numbers and packs values into message parameters; it holds
 * no state. A message travels as a Msg, whose wParam and lParam are built with MakeWParam and
 * MakeLParam and taken apart with LoWord, HiWord and PointFromLParam. Controls report back by two
 * routes: a code in the high word of a WM_COMMAND wParam, or a NotifyHeader reached through the
 * lParam of a WM_NOTIFY. Values are unique only within their own group, and some groups mix
 * single-bit flags with numbered types that must be masked out before comparing.
 */
#pragma once
// The vocabulary of the window manager model: handles, messages, their
// parameters and the numbers they carry. Every number keeps the value the
// Windows window manager gives it, so code written against those messages
// reads the same here.
#include <cstdint>

namespace kq {

using Hwnd = std::uint32_t;  // 0: no window
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using MenuHandle = std::uint32_t;         // 0: no menu
using AcceleratorHandle = std::uint32_t;  // 0: no table

// What wParam and lParam mean depends on message alone: they may hold packed halves, an id or a
// pointer. A pointer in lParam is not owned by the Msg, so what it points at has to outlive the
// handling of the message.
struct Msg {
    Hwnd hwnd = 0;  // 0: a thread message
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// What WM_GETMINMAXINFO asks: the smallest size the user may give the
// window (0: no limit).
struct MinMaxInfo {
    Point minTrackSize;
};

// GetSystemMetrics indexes.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Keeps bits 0 to 15: 0x03000005 gives 5. The result is unsigned, so a negative coordinate must be
// read with PointFromLParam instead.
constexpr std::uint16_t LoWord(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
// Keeps bits 16 to 31 and drops anything above them where the parameter is 64 bits wide:
// 0x03000005 gives 0x0300.
constexpr std::uint16_t HiWord(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
// Each half is cut to 16 bits, so an oversized low value cannot spill into the high one. Control 5
// reporting EN_CHANGE packs as 0x03000005.
constexpr WParam MakeWParam(unsigned low, unsigned high) { return (WParam(high & 0xFFFF) << 16) | (low & 0xFFFF); }
// Packs through unsigned 32-bit values, so shifting a negative high half is well defined and a
// negative low half cannot overwrite the high one. With low -5 and high 10 the result is
// 0x000AFFFB, which PointFromLParam turns back into -5 and 10. A 64-bit LParam gets zeros in its
// upper half.
constexpr LParam MakeLParam(int low, int high) {
    return static_cast<LParam>(static_cast<std::uint32_t>((static_cast<std::uint32_t>(high) << 16) |
                                                          (static_cast<std::uint32_t>(low) & 0xFFFF)));
}
// A point from a mouse message: both halves sign-extended.
constexpr Point PointFromLParam(LParam l) {
    // The casts to 16 bits restore the sign: 0xFFFB becomes -5, not 65531. Points left of or above
    // the origin occur while the mouse is captured or on a second screen.
    return {static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF)};
}

// Window messages.
inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_MOVE = 0x0003;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
// lParam: the dropped paths, a const std::vector<std::string>*.
inline constexpr std::uint32_t WM_DROPFILES = 0x0233;
// lParam: a MinMaxInfo the window may change.
inline constexpr std::uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_ENABLE = 0x000A;
inline constexpr std::uint32_t WM_SETTEXT = 0x000C;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
// Belongs to the thread's queue rather than to a window, so a message loop has to look for it
// before dispatching by hwnd.
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr std::uint32_t WM_SETFONT = 0x0030;
inline constexpr std::uint32_t WM_NOTIFY = 0x004E;
// wParam: the control asked for its shortcut menu; lParam: the screen point.
inline constexpr std::uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
// wParam is a character here, but a virtual key in WM_KEYDOWN and WM_KEYUP; the VK_ constants fit
// only those two.
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_INITDIALOG = 0x0110;
// The low word of wParam is the control or menu item id, the high word the notification code.
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_HSCROLL = 0x0114;
inline constexpr std::uint32_t WM_VSCROLL = 0x0115;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
// The high word of wParam is a signed wheel distance, so the result of HiWord needs a cast to a
// signed 16-bit type. The point in lParam is in screen coordinates, unlike that of the button and
// move messages.
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_CAPTURECHANGED = 0x0215;
// Start of the range left to window classes for their own messages; the same number can mean
// different things to two classes.
inline constexpr std::uint32_t WM_USER = 0x0400;

// Mouse key state in wParam.
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;

// Standard control ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Notification codes (high word of a WM_COMMAND wParam, or the code of a WM_NOTIFY).
inline constexpr unsigned BN_CLICKED = 0;
// List box and combo box codes overlap: 1 is a selection change and 2 a double click in both. A
// handler must know from the id which kind of control sent the code.
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;
inline constexpr unsigned CBN_SELCHANGE = 1;
inline constexpr unsigned CBN_DBLCLK = 2;
inline constexpr unsigned CBN_EDITCHANGE = 5;
inline constexpr unsigned EN_CHANGE = 0x0300;
// WM_NOTIFY codes are negative, hence int here and in NotifyHeader::code, while the WM_COMMAND
// codes above are unsigned.
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int UDN_DELTAPOS = -722;

// What a WM_NOTIFY's lParam points at.
struct NotifyHeader {
    Hwnd hwndFrom = 0;
    std::uintptr_t idFrom = 0;
    int code = 0;
};
// The header has to stay the first member: a handler receives a NotifyHeader pointer, checks code,
// and only then may treat it as a pointer to this struct.
struct ListViewNotify {
    NotifyHeader hdr;
    // Rows count from 0, so -1 names no single row.
    int item = -1;
    int subItem = 0;
    std::uint32_t newState = 0;
    std::uint32_t oldState = 0;
    // Tells which fields changed; newState and oldState matter when it contains LVIF_STATE. A row
    // newly selected and focused goes from oldState 0 to newState 3, that is LVIS_SELECTED |
    // LVIS_FOCUSED.
    std::uint32_t changed = 0;
    LParam itemData = 0;
};
inline constexpr std::uint32_t LVIF_STATE = 0x0008;
inline constexpr std::uint32_t LVIS_FOCUSED = 0x0001;
inline constexpr std::uint32_t LVIS_SELECTED = 0x0002;
inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_SELECTED = 0x0002;

// Scroll codes.
inline constexpr unsigned SB_THUMBPOSITION = 4;

// Window styles.
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
// Two bits, one of them WS_BORDER. Compare (style & WS_CAPTION) with WS_CAPTION, since a plain
// border already makes the masked value nonzero.
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The bit speaks of title
// bar boxes on a captioned window and of keyboard navigation on a control.
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Goes in the extended style word, where it does not clash with the equal WS_TABSTOP.
inline constexpr std::uint32_t WS_EX_CONTROLPARENT = 0x00010000;
// The smallest int, -2147483648, which no real position or size would use.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Dialog styles.
inline constexpr std::uint32_t DS_MODALFRAME = 0x0080;
inline constexpr std::uint32_t DS_SETFOREGROUND = 0x0200;
inline constexpr std::uint32_t DS_CENTER = 0x0800;

// Button styles and check states.
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0000;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x0001;
inline constexpr std::uint32_t BS_CHECKBOX = 0x0002;
inline constexpr std::uint32_t BS_AUTOCHECKBOX = 0x0003;
inline constexpr std::uint32_t BS_RADIOBUTTON = 0x0004;
inline constexpr std::uint32_t BS_3STATE = 0x0005;
inline constexpr std::uint32_t BS_AUTO3STATE = 0x0006;
inline constexpr std::uint32_t BS_GROUPBOX = 0x0007;
inline constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x0009;
// The button kinds are numbers, not flags: BS_AUTOCHECKBOX is 3, which also contains the bits of
// BS_DEFPUSHBUTTON and BS_CHECKBOX. Mask with this and compare for equality; BS_PUSHLIKE lies
// outside the mask and is tested as a bit.
inline constexpr std::uint32_t BS_TYPEMASK = 0x000F;
inline constexpr std::uint32_t BS_PUSHLIKE = 0x1000;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

// Static styles.
inline constexpr std::uint32_t SS_LEFT = 0x0000;
inline constexpr std::uint32_t SS_CENTER = 0x0001;
inline constexpr std::uint32_t SS_NOPREFIX = 0x0080;  // & shows as itself
inline constexpr std::uint32_t SS_RIGHT = 0x0002;
inline constexpr std::uint32_t SS_BLACKFRAME = 0x0007;
inline constexpr std::uint32_t SS_ETCHEDFRAME = 0x0012;
// As with buttons, the static kinds are numbers under this mask. SS_NOPREFIX lies above it and
// combines with any of them.
inline constexpr std::uint32_t SS_TYPEMASK = 0x001F;

// Edit styles.
inline constexpr std::uint32_t ES_CENTER = 0x0001;
inline constexpr std::uint32_t ES_RIGHT = 0x0002;
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr std::uint32_t ES_READONLY = 0x0800;
inline constexpr std::uint32_t ES_NUMBER = 0x2000;

// Combo box styles.
inline constexpr std::uint32_t CBS_SIMPLE = 0x0001;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x0002;
// Equals CBS_SIMPLE | CBS_DROPDOWN, so compare both low bits together; testing one bit confuses
// the kinds.
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr std::uint32_t CBS_SORT = 0x0100;

// List box styles.
inline constexpr std::uint32_t LBS_NOTIFY = 0x0001;
inline constexpr std::uint32_t LBS_SORT = 0x0002;
inline constexpr std::uint32_t LBS_USETABSTOPS = 0x0080;

// Up-down styles.
inline constexpr std::uint32_t UDS_SETBUDDYINT = 0x0002;
inline constexpr std::uint32_t UDS_ALIGNRIGHT = 0x0004;
inline constexpr std::uint32_t UDS_AUTOBUDDY = 0x0010;
inline constexpr std::uint32_t UDS_ARROWKEYS = 0x0020;
inline constexpr std::uint32_t UDS_NOTHOUSANDS = 0x0080;

// List view styles.
inline constexpr std::uint32_t LVS_REPORT = 0x0001;
inline constexpr std::uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x0008;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// Menu item flags and states.
inline constexpr std::uint32_t MF_ENABLED = 0x0000;
inline constexpr std::uint32_t MF_GRAYED = 0x0001;
inline constexpr std::uint32_t MF_DISABLED = 0x0002;
// Zero, like MF_ENABLED and MF_BYCOMMAND: it can be passed but not tested with &. Test for the
// absence of MF_CHECKED instead.
inline constexpr std::uint32_t MF_UNCHECKED = 0x0000;
inline constexpr std::uint32_t MF_CHECKED = 0x0008;
inline constexpr std::uint32_t MF_POPUP = 0x0010;
inline constexpr std::uint32_t MF_SEPARATOR = 0x0800;
inline constexpr std::uint32_t MF_BYCOMMAND = 0x0000;
// All bits set, so every flag test on it succeeds. Compare with this value before looking at
// single state bits.
inline constexpr std::uint32_t MenuItemMissing = 0xFFFFFFFF;

// Accelerator flags.
inline constexpr std::uint8_t FVIRTKEY = 0x01;
inline constexpr std::uint8_t FSHIFT = 0x04;
inline constexpr std::uint8_t FCONTROL = 0x08;
inline constexpr std::uint8_t FALT = 0x10;

// Virtual keys the program names.
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
// The Alt key.
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_DELETE = 0x2E;
// The plus of the numeric keypad, as VK_SUBTRACT is its minus; the main keyboard's keys have other
// codes.
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
// The function keys follow in sequence, so F5 is VK_F1 + 4.
inline constexpr int VK_F1 = 0x70;

// System colours.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;

}  // namespace kq
