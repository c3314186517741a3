#pragma once
// printf-style formatting into a string, for the short lines of the
// information pane.
#include <string>

namespace kq {

[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);

}  // namespace kq
