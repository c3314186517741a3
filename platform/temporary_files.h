#pragma once
// Hidden files written beside a target before they are renamed over it, and
// hidden folders filled before they take the name of a folder that did not
// exist yet. Their names carry the writing process's id, ".NAME.quillet-PID-XXXXXX", so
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

// Creates a new, empty hidden folder beside `target`, named as a temporary
// file would be. False with errno set when it cannot.
bool CreateTemporaryFolderBeside(const std::string& target, std::string& pathOut);

// Removes a temporary folder and everything in it (links are not followed).
void RemoveTemporaryFolder(const std::string& path);

// The process id in a temporary file's name, or 0 when the name is not one
// of ours.
std::uint32_t TemporaryFileOwner(std::string_view fileName);

// Removes the temporary files and folders in `directory` ("" = the working
// directory) whose writing process no longer exists. Answers how many went.
int RemoveDeadTemporaries(const std::string& directory);

}  // namespace kq
