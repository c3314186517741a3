/*
 * Carries a picture reader's fault as a kind and a reason, and turns it into a sentence only when
 * it is reported. Readers build the value with MakeProblem; ReportPictureProblem shows it, and
 * does nothing for a value without a fault.
 */
#include "sprites/picture_fault.h"

#include <cstdarg>
#include <cstdio>

#include "platform/message_box.h"

namespace kq {

PictureProblem MakeProblem(PictureFault fault, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // A reason longer than 255 characters is cut to fit the buffer, still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return {fault, text};
}

std::string DescribePictureProblem(const PictureProblem& problem, const std::string& kind, const std::string& name) {
    // A picture built from bytes may have no name, and the sentence needs a subject.
    const std::string shown = name.empty() ? std::string("(in memory)") : name;
    switch (problem.fault) {
        case PictureFault::None:
            return {};
        case PictureFault::NotThisKind:
            return shown + " is not a " + kind + " file: " + problem.reason + ".";
        case PictureFault::Unsupported:
            return "The " + kind + " file " + shown + " cannot be shown: " + problem.reason + ".";
        case PictureFault::Damaged:
            return "The " + kind + " file " + shown + " is damaged: " + problem.reason + ".";
    }
    return {};
}

void ReportPictureProblem(const PictureProblem& problem, const std::string& kind, const std::string& name) {
    if (problem) ShowMessage(DescribePictureProblem(problem, kind, name), "Error", MessageIcon::Error);
}

}  // namespace kq
