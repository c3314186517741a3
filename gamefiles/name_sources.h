#pragma once
// The names each source of files offers a name search: an open archive's
// list file (only the names it holds), an external list read against an
// archive, and the files below the mod folder as game paths.
#include <string>
#include <vector>

#include "gamefiles/archive_set.h"

namespace kq {

// The names the archive in `slot`'s own list file gives that it holds.
std::vector<std::string> ListedNamesHeld(ArchiveSlot slot);
// The names a list file on disk gives that the archive in `slot` holds;
// empty when the file cannot be read.
std::vector<std::string> ExternalNamesHeld(const std::string& listPath, ArchiveSlot slot);
// The game paths of the regular files below `folder` ("data\global\...").
std::vector<std::string> LocalFileNames(const std::string& folder);

}  // namespace kq
