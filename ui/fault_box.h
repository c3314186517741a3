#pragma once
// Showing a fault in the desktop program: the one way window code turns a
// fault into a message box (its words come from platform/fault_text.h).
#include <optional>

#include "platform/fault.h"
#include "platform/message_box.h"

namespace kq {

// The fault's box with an OK button; nothing for a fault-free status.
MessageResult ShowFault(const Fault& fault);
void ShowFaults(const FaultList& faults);
template <typename T>
void ShowFaultOf(const Result<T>& result) {
    if (!result) ShowFault(result.error());
}
inline void ShowFaultOf(const std::optional<Fault>& fault) {
    if (fault) ShowFault(*fault);
}

}  // namespace kq
