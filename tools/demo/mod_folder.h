#pragma once
// The mod folder: loose files below it at their game paths, as a modified
// game reads them, and the external list files beside "data".
#include <filesystem>
#include <span>
#include <string>

#include "tools/demo/demo_content.h"

namespace kq::demo {

struct LooseFile {
    std::string gamePath;  // backslashes; "(listfile).3" for a file beside "data"
    Bytes bytes;
};

// Writes (or replaces) each file below modDir; other files there are left
// alone. False, with a message on stderr, when any file cannot be written.
bool WriteModFolder(const std::filesystem::path& modDir, std::span<const LooseFile> files);

}  // namespace kq::demo
