/*
 * Builds a picture fault in two steps: the formatted reason first, with format and file left
 * empty, and those two names later, if there is a fault.
 */
#include "sprites/picture_fault.h"

#include <cstdarg>
#include <cstdio>

namespace kq {

Fault MakeProblem(FaultKind kind, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // A longer reason is cut to 255 characters and its terminating zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return Fault{kind, {}, {}, text};
}

void NameProblem(std::optional<Fault>& problem, std::string_view format, std::string_view file) {
    if (!problem) return;
    problem->format = std::string(format);
    problem->file = std::string(file);
}

}  // namespace kq
