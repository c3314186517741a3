/*
 * Formats into a 256-byte stack buffer first and makes a second pass only for longer text.
 */
#include "viewers/format_text.h"

#include <cstdarg>
#include <cstdio>

namespace kq {

std::string FormatText(const char* format, ...) {
    char buffer[256];
    std::va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length), '\0');
    // The first pass used up the arguments, so they are started again.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

}  // namespace kq
