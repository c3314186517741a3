#pragma once
// Process-wide reports shared by every layer.
#include <string>

namespace kq {

// Operations a class leaves abstract call this: it shows "Pure function
// called" and the operation returns 0.
int PureCall();

// Shows the system's text for an error number (errno), caption "Error".
void ReportLastError(int errorNumber);
std::string SystemErrorText(int errorNumber);

}  // namespace kq
