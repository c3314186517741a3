/*
 * Prints the names of files in an archive, one a line, taken from a list file the user gives or
 * else from the archive's own (listfile). The list only proposes names: unless --all is given,
 * each is looked up in the open archive and dropped if it is not held. One set of names already
 * seen serves both the listed names and the archive's special files, so nothing is printed twice.
 * Output gathers in a string and is written at the end, after every step that can end the command
 * early.
 */
#include <cstdio>
#include <optional>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "archive/list_file.h"
#include "archive/mpq_reader.h"
#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "platform/ascii_case.h"
#include "platform/files.h"

namespace kq::cli {

namespace {

// Gives nullopt if the file cannot be opened, its size is unknown or fewer bytes arrive than that
// size, so a partly read list is not used.
std::optional<CountedVector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    auto file = InputFile::Open(path);
    if (!file) return std::nullopt;
    auto size = file->Size();
    if (!size) return std::nullopt;
    CountedVector<std::uint8_t> bytes(*size);
    if (file->Read(bytes) != bytes.size()) return std::nullopt;
    return bytes;
}

}  // namespace

int RunList(const Arguments& args) {
    std::optional<std::string> archivePath;
    std::optional<std::string> listFile;
    bool all = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--all") all = true;
        else if (args[i] == "--listfile") {
            if (i + 1 == args.size()) return UsageError("list", "--listfile needs a file");
            listFile = std::string(args[++i]);
        } else if (!archivePath && !args[i].starts_with("-")) archivePath = std::string(args[i]);
        else return UsageError("list", "unexpected argument '" + std::string(args[i]) + "'");
    }
    if (!archivePath) return UsageError("list", "no archive given");

    auto archive = OpenedArchive::Open("list", *archivePath);
    if (!archive) return StatusFailed;

    CountedVector<std::uint8_t> listBytes;
    if (listFile) {
        auto bytes = ReadWholeFile(*listFile);
        if (!bytes) {
            std::fprintf(stderr, "quillet list: cannot read list file %s\n", listFile->c_str());
            return StatusFailed;
        }
        listBytes = std::move(*bytes);
    } else {
        switch (archive->Read("(listfile)", listBytes)) {
        case OpenedArchive::ReadResult::Ok: break;
        case OpenedArchive::ReadResult::NotInArchive:
            std::fprintf(stderr, "quillet list: %s has no (listfile); give one with --listfile\n", archivePath->c_str());
            return StatusNotInArchive;
        case OpenedArchive::ReadResult::Damaged: return StatusFailed;
        }
    }

    // Names are game paths and compare without regard to case: each is
    // printed once. The names are written out in one piece at the end.
    const std::vector<std::string> names =
        SplitListFile(listBytes, {.acceptUnterminatedLastLine = true});
    // The keys are views into names, which must stay unchanged while the set is in use. Room for
    // three more is reserved for the special names below.
    std::unordered_set<std::string_view, HashNoCase, EqualToNoCase> seen(names.size() + 3);
    std::string out;
    const auto print = [&out](std::string_view name) {
        out += name;
        out += '\n';
    };
    for (const std::string& name : names) {
        // The first spelling wins: after "Data\A.txt", a later "data\a.TXT" is skipped.
        if (!seen.insert(name).second) continue;
        if (all || ArchiveHasFile(archive->Handle(), name)) print(name);
    }
    // The archive's own special files are held but seldom named in its list.
    for (std::string_view special : {"(listfile)", "(attributes)", "(signature)"}) {
        // Inserting first skips a special name the list already had. These must be held by the
        // archive even under --all.
        if (seen.insert(special).second && ArchiveHasFile(archive->Handle(), special)) print(special);
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return StatusFailed;
    // Output may still sit in the stream's buffer after fwrite succeeds, so a full disk can show
    // up only at the flush.
    return std::fflush(stdout) == 0 ? StatusOk : StatusFailed;
}

}  // namespace kq::cli
