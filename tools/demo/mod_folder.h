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

// Writes each file below modDir; other files there are left alone. A file
// the user has changed since the builder last wrote it is kept as it is (and
// named on stdout): `manifest` records what each file held when written. A
// missing file is written again. False, with a message on stderr, when any
// file cannot be written.
bool WriteModFolder(const std::filesystem::path& modDir, std::span<const LooseFile> files,
                    const std::filesystem::path& manifest);

}  // namespace kq::demo
