#pragma once
// The picture readers' (PCX, BMP) faults: a reason from a printf format; the
// reader names its format and file when its reading ends.
#include <optional>
#include <string_view>

#include "platform/fault.h"

namespace kq {

[[gnu::format(printf, 2, 3)]] Fault MakeProblem(FaultKind kind, const char* format, ...);

// Names the format and the file in the reader's fault, when it has one.
void NameProblem(std::optional<Fault>& problem, std::string_view format, std::string_view file);

}  // namespace kq
