/*
 * Translates FLTK input into the values the model's messages carry, with functions that keep no
 * state between calls. A key goes through VirtualKeyFor, which settles letters, digits and
 * function keys by arithmetic, hands keypad keys to KeypadKey and falls back to PunctuationKey,
 * with 0 meaning no virtual key. Mouse state, typed text and dropped text each have their own
 * converter, independent of the key path.
 */
#include "platform/fltk/fltk_input_mapping.h"

#include <FL/Enumerations.H>
#include <FL/fl_utf8.h>

namespace kq {

namespace {

// These are Win32's numbers and must stay as they are. VK_NUMPAD0 starts a run of ten consecutive
// codes, which KeypadKey relies on when it adds the digit.
constexpr int VK_INSERT = 0x2D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int XK_Clear = 0xff0b;  // the keypad centre key without Num Lock, on some keymaps

// The keys of a US keyboard's punctuation, by the character they type unshifted.
int PunctuationKey(int key) {
    switch (key) {
    case ';': return 0xBA;
    case '=': return 0xBB;
    case ',': return 0xBC;
    case '-': return 0xBD;
    case '.': return 0xBE;
    case '/': return 0xBF;
    case '`': return 0xC0;
    case '[': return 0xDB;
    case '\\': return 0xDC;
    case ']': return 0xDD;
    case '\'': return 0xDE;
    default: return 0;
    }
}

// FLTK numbers a keypad key as FL_KP plus the ASCII character on it, and the caller has already
// taken FL_KP off. So '7' gives 0x67 with Num Lock and VK_HOME without it.
int KeypadKey(int character, bool numLock) {
    if (character == '5') return VK_CLEAR;
    if (character >= '0' && character <= '9') {
        if (numLock) return VK_NUMPAD0 + (character - '0');
        // Without Num Lock the digits are the cursor keys printed on them.
        static constexpr int cursor[10] = {VK_INSERT, VK_END,  VK_DOWN, VK_NEXT, VK_LEFT,
                                           VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
        return cursor[character - '0'];
    }
    switch (character) {
    case '*': return VK_MULTIPLY;
    case '+': return VK_ADD;
    case '-': return VK_SUBTRACT;
    case '/': return VK_DIVIDE;
    case '.':
    case ',': return numLock ? VK_DECIMAL : VK_DELETE;
    case '\r': return VK_RETURN;
    default: return 0;
    }
}

}  // namespace

int VirtualKeyFor(int key, int state) {
    // Virtual keys for letters are the capitals' ASCII codes, so 'a' becomes 0x41; digits and the
    // space keep their own codes.
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if ((key >= '0' && key <= '9') || key == ' ') return key;
    // FL_F + 1 is F1, hence the extra 1: FL_F + 5 gives VK_F1 + 4, which is F5.
    if (key >= FL_F + 1 && key <= FL_F + 24) return VK_F1 + (key - FL_F - 1);
    if (key >= FL_KP && key <= FL_KP_Last) return KeypadKey(key - FL_KP, (state & FL_NUM_LOCK) != 0);
    switch (key) {
    case FL_BackSpace: return VK_BACK;
    case FL_Tab: return VK_TAB;
    case XK_Clear: return VK_CLEAR;
    case FL_Enter: return VK_RETURN;
    case FL_Pause: return VK_PAUSE;
    case FL_Scroll_Lock: return VK_SCROLL;
    case FL_Escape: return VK_ESCAPE;
    case FL_Home: return VK_HOME;
    case FL_Left: return VK_LEFT;
    case FL_Up: return VK_UP;
    case FL_Right: return VK_RIGHT;
    case FL_Down: return VK_DOWN;
    case FL_Page_Up: return VK_PRIOR;
    case FL_Page_Down: return VK_NEXT;
    case FL_End: return VK_END;
    case FL_Print: return VK_SNAPSHOT;
    case FL_Insert: return VK_INSERT;
    case FL_Menu: return VK_APPS;
    case FL_Num_Lock: return VK_NUMLOCK;
    case FL_Shift_L:
    case FL_Shift_R: return VK_SHIFT;
    case FL_Control_L:
    case FL_Control_R: return VK_CONTROL;
    case FL_Caps_Lock: return VK_CAPITAL;
    case FL_Meta_L: return VK_LWIN;
    case FL_Meta_R: return VK_RWIN;
    case FL_Alt_L:
    case FL_Alt_R: return VK_MENU;
    case FL_Delete: return VK_DELETE;
    default: return PunctuationKey(key);
    }
}

WParam MouseKeysFor(std::uint32_t message, int state) {
    WParam keys = 0;
    if (state & FL_BUTTON1) keys |= MK_LBUTTON;
    if (state & FL_BUTTON3) keys |= MK_RBUTTON;
    if (state & FL_SHIFT) keys |= MK_SHIFT;
    if (state & FL_CTRL) keys |= MK_CONTROL;
    // The message has the last word over the state bits: WM_LBUTTONUP with FL_BUTTON1 and FL_SHIFT
    // set yields MK_SHIFT alone. Other messages, such as moves, keep what the state says.
    switch (message) {
    case WM_LBUTTONDOWN: keys |= MK_LBUTTON; break;
    case WM_LBUTTONUP: keys &= ~MK_LBUTTON; break;
    case WM_RBUTTONDOWN: keys |= MK_RBUTTON; break;
    case WM_RBUTTONUP: keys &= ~MK_RBUTTON; break;
    default: break;
    }
    return keys;
}

int TypedCharacter(std::string_view text) {
    if (text.empty()) return 0;
    int length = 0;
    // Only the first character is decoded, whatever follows it; the bytes C3 A9 give 233.
    unsigned code = fl_utf8decode(text.data(), text.data() + text.size(), &length);
    if (code == 0x7F) return 0;
    return static_cast<int>(code);
}

std::vector<std::string> DroppedPaths(std::string_view text) {
    std::vector<std::string> paths;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // When the last line has no newline, end is the text's size, so start passes it and the
        // loop stops.
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("file://")) {
            line.remove_prefix(7);
            // "file://host/path": only the local host's files are ours.
            const std::size_t slash = line.find('/');
            if (slash == std::string_view::npos) continue;
            const std::string_view host = line.substr(0, slash);
            if (!host.empty() && host != "localhost") continue;
            // The slash stays, so the path is absolute: localhost/tmp/a leaves /tmp/a.
            line.remove_prefix(slash);
            std::string path;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const auto hex = [](char c) {
                    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                };
                // Both hex digits must be there, or the percent sign is kept as it stands. In
                // "/a%20b" the sign at index 2 gives 2 * 16 + 0 = 32, a space, and i skips to the
                // second digit.
                if (line[i] == '%' && i + 2 < line.size() && hex(line[i + 1]) >= 0 && hex(line[i + 2]) >= 0) {
                    path += static_cast<char>(hex(line[i + 1]) * 16 + hex(line[i + 2]));
                    i += 2;
                } else {
                    path += line[i];
                }
            }
            paths.push_back(path);
        } else if (line.starts_with("/")) {
            paths.emplace_back(line);
        }
    }
    return paths;
}

}  // namespace kq
