#include <cstdio>
#include <string>

#include "cli/open_archive.h"
#include "cli/quillet.h"

namespace kq::cli {

int RunCat(const Arguments& args) {
    if (args.size() != 2) return UsageError("cat", "expected ARCHIVE NAME");
    auto archive = OpenedArchive::Open(std::string(args[0]));
    if (!archive) return StatusFailed;
    CountedVector<std::uint8_t> bytes;
    switch (archive->Read(args[1], bytes)) {
    case OpenedArchive::ReadResult::Ok: break;
    case OpenedArchive::ReadResult::NotInArchive:
        std::fprintf(stderr, "quillet cat: %.*s is not in %s\n", static_cast<int>(args[1].size()), args[1].data(),
                     archive->Path().c_str());
        return StatusNotInArchive;
    case OpenedArchive::ReadResult::Damaged: return StatusFailed;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "quillet cat: cannot write to standard output\n");
        return StatusFailed;
    }
    return StatusOk;
}

}  // namespace kq::cli
