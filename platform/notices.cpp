/*
 * Turns a call to an abstract operation or an errno value into a message box with a single OK
 * button.
 */
#include "platform/notices.h"

#include <cstring>

#include "platform/message_box.h"

namespace kq {

int PureCall() {
    ShowMessage("Pure function called", "Notice", MessageIcon::None, MessageButtons::Ok);
    return 0;
}

std::string SystemErrorText(int errorNumber) { return std::strerror(errorNumber); }

void ReportLastError(int errorNumber) {
    ShowMessage(SystemErrorText(errorNumber), "Error", MessageIcon::Information, MessageButtons::Ok);
}

}  // namespace kq
