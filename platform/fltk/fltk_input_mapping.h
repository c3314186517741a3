#pragma once
// FLTK's keys and mouse state in the numbers the model's messages carry.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_types.h"

namespace kq {

// The virtual key for an FLTK key (Fl::event_key()) with the event state;
// 0 for keys without one. Keypad keys follow Num Lock, except the keypad's
// centre key, which is always the Clear key.
int VirtualKeyFor(int fltkKey, int fltkState);

// The MK_* keys of a mouse message, from the FLTK event state. A button's
// own down message counts it as held and its up message as released,
// whatever the state says.
WParam MouseKeysFor(std::uint32_t message, int fltkState);

// The character a key press types (Fl::event_text()), as WM_CHAR carries
// it: the Unicode code point, control characters included; 0 for none and
// for Delete, which types nothing.
int TypedCharacter(std::string_view eventText);

// The files of a drop: one a line (LF or CR LF), local paths or file://
// URIs with their %XX escapes undone; other URIs and blank lines are left out.
std::vector<std::string> DroppedPaths(std::string_view text);

}  // namespace kq
