/*
 * Looks up a fault's text, caption and icon and shows them with an OK button; a list is shown
 * fault by fault, in order.
 */
#include "ui/fault_box.h"

#include "platform/fault_text.h"

namespace kq {

MessageResult ShowFault(const Fault& fault) {
    const FaultBox box = DesktopMessageFor(fault);
    return ShowMessage(box.text, box.caption, box.icon, MessageButtons::Ok);
}

void ShowFaults(const FaultList& faults) {
    for (const Fault& fault : faults) ShowFault(fault);
}

}  // namespace kq
