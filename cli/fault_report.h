#pragma once
// How quillet says a fault: one line on standard error in the form every
// command shares, and the exit status the fault's kind gives.
#include <string_view>

#include "platform/fault.h"

namespace kq::cli {

// Prints "quillet CMD: NAME: REASON" (or "quillet CMD: warning: ...") and
// returns the exit status for it: 0 for a warning, 1 for a name not found,
// 2 for every other error.
int ReportFault(std::string_view command, const Fault& fault);
// Every fault of the list, once each; the status of the worst.
int ReportFaults(std::string_view command, const FaultList& faults);

}  // namespace kq::cli
