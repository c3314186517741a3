// quillet add, remove and compact: an archive edited by writing a new copy
// beside it, renamed over it only when complete.
#include <algorithm>
#include <cstdio>

#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "cli/terminal_progress.h"
#include "modding/archive_edit.h"
#include "modding/archive_output.h"
#include "platform/fault_text.h"

namespace kq::cli {

namespace {

// A fault whose own exit status is 0 is returned as StatusFailed, so a command that stops on a
// fault does not pass that 0 on.
int Fail(std::string_view command, const Fault& fault) {
    std::fprintf(stderr, "%s\n", CommandLineFaultLine(std::string(command), fault).c_str());
    return ExitStatusFor(fault) == 0 ? StatusFailed : ExitStatusFor(fault);
}

}  // namespace

// Options and names may be mixed; the first argument that is no option is the archive and the
// later ones are files to add.
int RunAdd(const Arguments& args) {
    std::optional<std::string> archivePath, as;
    std::vector<std::string> files;
    // It becomes empty only when CompressionNamed refuses a name, and that returns at once, so it
    // holds a value when AddToArchive reads it.
    std::optional<MpqCompression> compression = MpqCompression::Implode;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--as") {
            if (i + 1 == args.size()) return UsageError("add", "--as needs a name");
            as = std::string(args[++i]);
        } else if (args[i] == "--compress") {
            // The test for a last argument comes first and keeps args[i + 1] in range; the
            // assignment inside the condition stores the choice and checks it in one step.
            if (i + 1 == args.size() || !(compression = CompressionNamed(args[i + 1])))
                return UsageError("add", "--compress takes implode, zlib, bzip2 or none");
            ++i;
        } else if (args[i].starts_with("-") && args[i] != "-") {
            // A lone "-" does not get here; it counts as a name.
            return UsageError("add", "unknown option " + std::string(args[i]));
        } else if (!archivePath) archivePath = std::string(args[i]);
        else files.push_back(std::string(args[i]));
    }
    if (!archivePath) return UsageError("add", "no archive given");
    if (files.empty()) return UsageError("add", "no file given");
    // With several files the one name would be given to each of them.
    if (as && files.size() != 1) return UsageError("add", "--as names one file only");

    // Every file is read and every name checked before the archive is touched.
    std::vector<AddedFile> added;
    for (const std::string& file : files) {
        // The name in the archive is made by GameName from the --as text, or else from the path as
        // typed.
        auto read = ReadAddedFile(file, GameName(as ? *as : file));
        if (!read) return Fail("add", read.error());
        added.push_back(std::move(*read));
    }
    TerminalProgress progress("add", added.size());
    if (kq::Status s = AddToArchive(*archivePath, added, *compression, progress.Callback()); !s) {
        progress.Done();
        return Fail("add", s.error());
    }
    return StatusOk;
}

// Any argument starting with a dash is refused, a lone "-" included, unlike in RunAdd.
int RunRemove(const Arguments& args) {
    std::optional<std::string> archivePath;
    std::vector<std::string> names;
    for (std::string_view a : args) {
        if (a.starts_with("-")) return UsageError("remove", "unknown option " + std::string(a));
        if (!archivePath) archivePath = std::string(a);
        else names.push_back(GameName(a));
    }
    if (!archivePath) return UsageError("remove", "no archive given");
    if (names.empty()) return UsageError("remove", "no name given");

    // There are two levels of failure: an error means the whole removal failed, while a completed
    // one can still carry faults, each reported below.
    auto outcome = RemoveFromArchive(*archivePath, names);
    if (!outcome) return Fail("remove", outcome.error());
    int status = StatusOk;
    // The highest status wins, so a later, milder fault does not hide an earlier one.
    for (const Fault& f : outcome->faults) status = std::max(status, Fail("remove", f));
    return status;
}

int RunCompact(const Arguments& args) {
    // The size is tested first, so args[0] is not read from an empty list.
    if (args.size() != 1 || args[0].starts_with("-")) return UsageError("compact", "give one archive");
    if (kq::Status s = CompactArchive(std::string(args[0])); !s) return Fail("compact", s.error());
    return StatusOk;
}

}  // namespace kq::cli
