#pragma once
// Hidden files written beside a target before they are renamed over it.
// Their names carry the writing process's id, ".NAME.quillet-PID-XXXXXX", so
// that a later run can tell the leftovers of a run that died (killed, or the
// machine stopped) from files another running process is still writing.
#include <cstdint>
#include <string>
#include <string_view>

namespace kq {

// Creates a new, empty temporary file beside `target` (O_EXCL, mode 0666 so
// the umask applies as to any file written directly). Returns the open
// descriptor and its path, or -1 with errno set.
int CreateTemporaryBeside(const std::string& target, std::string& pathOut);

// The process id in a temporary file's name, or 0 when the name is not one
// of ours.
std::uint32_t TemporaryFileOwner(std::string_view fileName);

// Removes the temporary files in `directory` ("" = the working directory)
// whose writing process no longer exists. Answers how many went.
int RemoveDeadTemporaries(const std::string& directory);

}  // namespace kq
