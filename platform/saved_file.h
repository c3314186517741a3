#pragma once
// Saving a whole file the way the viewers' "save" commands do.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/fault.h"

namespace kq {

// Writes the bytes to the path (backslashes count as separators; missing
// folders are made) through a copy renamed over the target, so a failed
// save never loses the old file. The fault names the path and the system's
// reason; the desktop shows it as "Cannot Create File" or the system's text.
Status WriteFileReplacing(std::string_view path, std::span<const std::uint8_t> bytes);
// The same, showing the fault's box; answers whether the file was saved.
bool SaveFileReplacing(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace kq
