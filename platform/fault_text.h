#pragma once
// The one place a fault becomes words: the sentence the desktop shows and
// quillet prints, and the exit status quillet gives for it.
#include <string>

#include "platform/fault.h"
#include "platform/message_box.h"

namespace kq {

// "NAME is not a DC6 file: REASON.", "The DC6 file NAME is damaged: REASON.",
// "The DC6 file NAME cannot be shown: REASON.", "NAME was not found [in WHERE].",
// "NAME cannot be written: REASON.", "NAME: REASON."
std::string DescribeFault(const Fault& fault);

// The same fault without the name: "damaged DC6 file: REASON", "not a DC6
// file: REASON", "not found", ...
std::string DescribeFaultBriefly(const Fault& fault);

// quillet's one line for a fault: "quillet CMD: NAME: BRIEF" or
// "quillet CMD: warning: NAME: BRIEF".
std::string CommandLineFaultLine(const std::string& command, const Fault& fault);

// 1 for a name not found, 2 for every other error, 0 for a warning.
int ExitStatusFor(const Fault& fault);

// What the desktop shows for a fault: the program's fixed text, caption and
// icon where the fault has one, else DescribeFault's sentence as an "Error".
struct FaultBox {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::Error;
};
FaultBox DesktopMessageFor(const Fault& fault);

// A detail from a printf format, for the readers' messages.
[[gnu::format(printf, 1, 2)]] std::string FaultDetail(const char* format, ...);

}  // namespace kq
