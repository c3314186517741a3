/*
 * Prints faults as lines on standard error and turns them into an exit status, a list passing
 * through the single-fault function one by one.
 */
#include "cli/fault_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/fault_text.h"

namespace kq::cli {

int ReportFault(std::string_view command, const Fault& fault) {
    const std::string line = CommandLineFaultLine(std::string(command), fault);
    std::fprintf(stderr, "%s\n", line.c_str());
    return ExitStatusFor(fault);
}

int ReportFaults(std::string_view command, const FaultList& faults) {
    int status = 0;
    // Statuses 0, 2, 1 give 2; an empty list gives 0.
    for (const Fault& fault : faults) status = std::max(status, ReportFault(command, fault));
    return status;
}

}  // namespace kq::cli
