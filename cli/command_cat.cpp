/*
 * Writes one file of an archive to standard output, byte for byte, and stops before writing
 * anything if the archive cannot be opened or the file cannot be read.
 */
#include <cstdio>
#include <string>

#include "cli/open_archive.h"
#include "cli/quillet.h"

namespace kq::cli {

int RunCat(const Arguments& args) {
    if (args.size() != 2) return UsageError("cat", "expected ARCHIVE NAME");
    auto archive = OpenedArchive::Open("cat", std::string(args[0]));
    if (!archive) return StatusFailed;
    CountedVector<std::uint8_t> bytes;
    if (int status = archive->ReadFor("cat", args[1], bytes); status != StatusOk) return status;
    // An empty file writes nothing (and has no bytes to point at).
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) ||
        std::fflush(stdout) != 0) {
        // The flush belongs to the test above because buffered bytes may fail only when they are
        // really written, as on a full disk.
        std::fprintf(stderr, "quillet cat: cannot write to standard output\n");
        return StatusFailed;
    }
    return StatusOk;
}

}  // namespace kq::cli
