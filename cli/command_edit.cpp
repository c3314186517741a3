// quillet add, remove and compact: an archive edited by writing a new copy
// beside it, renamed over it only when complete.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "archive/mpq_reader.h"
#include "archive/mpq_writer.h"
#include "cli/archive_output.h"
#include "cli/open_archive.h"
#include "cli/quillet.h"
#include "platform/fault_text.h"
#include "platform/files.h"

namespace kq::cli {

namespace {

// The archive being edited: its bytes for positioned reads, and its files
// decoded by our reader.
class EditedArchive {
public:
    bool Open(const std::string& path) {
        file_ = InputFile::Open(path);
        if (!file_) return false;
        const auto size = file_->Size();
        if (!size) return false;
        length_ = *size;
        return OpenArchive(path, 0, 0, &handle_) != 0;
    }
    ~EditedArchive() {
        if (handle_ != NoHandle) CloseArchive(handle_);
    }
    std::uint64_t Length() const { return length_; }
    ArchiveReadAt Reader() {
        return [this](std::uint64_t offset, std::span<std::uint8_t> buffer) { return file_->ReadAt(offset, buffer); };
    }
    ArchiveFetch Fetcher() {
        return [this](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            if (!ArchiveHasFile(handle_, name)) return std::nullopt;
            MpqFile file = NoHandle;
            if (!OpenArchiveFile(handle_, name, 0, &file)) return std::nullopt;
            std::vector<std::uint8_t> bytes(GetArchiveFileSize(file, 0));
            std::uint32_t copied = 0;
            ReadArchiveFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &copied, 0);
            CloseArchiveFile(file);
            return bytes;
        };
    }
    // Copies the whole archive into the output, as it stands.
    bool CopyTo(ArchiveOutput& output) {
        std::vector<std::uint8_t> chunk(1 << 20);
        for (std::uint64_t at = 0; at < length_;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length_ - at));
            if (file_->ReadAt(at, {chunk.data(), want}) != want || !output.Append({chunk.data(), want})) return false;
            at += want;
        }
        return true;
    }

private:
    std::optional<InputFile> file_;
    std::uint64_t length_ = 0;
    ArchiveHandle handle_ = NoHandle;
};

int Fail(std::string_view command, const Fault& fault) {
    std::fprintf(stderr, "%s\n", CommandLineFaultLine(std::string(command), fault).c_str());
    return ExitStatusFor(fault) == 0 ? StatusFailed : ExitStatusFor(fault);
}

int CannotOpen(std::string_view command, const std::string& path) {
    std::fprintf(stderr, "quillet %.*s: %s: cannot open the archive (missing, unreadable or not an MPQ archive)\n",
                 static_cast<int>(command.size()), command.data(), path.c_str());
    return StatusFailed;
}

int CannotWrite(std::string_view command, const std::string& path) {
    std::fprintf(stderr, "quillet %.*s: %s: the archive cannot be written; it is unchanged\n",
                 static_cast<int>(command.size()), command.data(), path.c_str());
    return StatusFailed;
}

// A FILE argument as a game path: "/" becomes "\".
std::string GamePathOfFile(std::string_view typed) { return GameName(typed); }

std::optional<std::vector<std::uint8_t>> ReadLocal(const std::string& path, std::uint64_t& fileTime) {
    auto file = InputFile::Open(path);
    if (!file) return std::nullopt;
    struct stat info;
    if (::fstat(file->Descriptor(), &info) != 0) return std::nullopt;
    fileTime = FileTimeOf(info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    if (file->Read(bytes) != bytes.size()) return std::nullopt;
    return bytes;
}

}  // namespace

int RunAdd(const Arguments& args) {
    std::optional<std::string> archivePath, as;
    std::vector<std::string> files;
    std::optional<MpqCompression> compression = MpqCompression::Implode;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--as") {
            if (i + 1 == args.size()) return UsageError("add", "--as needs a name");
            as = std::string(args[++i]);
        } else if (args[i] == "--compress") {
            if (i + 1 == args.size() || !(compression = CompressionNamed(args[i + 1])))
                return UsageError("add", "--compress takes implode, zlib, bzip2 or none");
            ++i;
        } else if (args[i].starts_with("-") && args[i] != "-") {
            return UsageError("add", "unknown option " + std::string(args[i]));
        } else if (!archivePath) archivePath = std::string(args[i]);
        else files.push_back(std::string(args[i]));
    }
    if (!archivePath) return UsageError("add", "no archive given");
    if (files.empty()) return UsageError("add", "no file given");
    if (as && files.size() != 1) return UsageError("add", "--as names one file only");

    // Every file is read and every name checked before the archive is touched.
    struct Added {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t time = 0;
    };
    std::vector<Added> added;
    for (const std::string& file : files) {
        Added a{as ? GameName(*as) : GamePathOfFile(file), {}, 0};
        if (auto problem = CheckArchiveName(a.name)) {
            std::fprintf(stderr, "quillet add: %s: it cannot be a name in an archive: %s\n", a.name.c_str(), problem->c_str());
            return StatusFailed;
        }
        auto bytes = ReadLocal(file, a.time);
        if (!bytes) {
            std::fprintf(stderr, "quillet add: %s: the file cannot be read\n", file.c_str());
            return StatusFailed;
        }
        a.bytes = std::move(*bytes);
        added.push_back(std::move(a));
    }

    EditedArchive old;
    if (!old.Open(*archivePath)) return CannotOpen("add", *archivePath);
    ArchiveOutput output;
    if (!output.Open(*archivePath) || !old.CopyTo(output)) return CannotWrite("add", *archivePath);
    auto builder = MpqBuilder::Edit(output, old.Reader(), old.Fetcher(), old.Length(), *compression, *archivePath);
    if (!builder) return Fail("add", builder.error());
    PackProgress progress("add", added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (kq::Status s = builder->Add(added[i].name, added[i].bytes, added[i].time); !s) return Fail("add", s.error());
        progress.Step(i + 1);
    }
    progress.Done();
    if (kq::Status s = builder->Finish(); !s) return Fail("add", s.error());
    if (!output.Commit()) return CannotWrite("add", *archivePath);
    return StatusOk;
}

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

    EditedArchive old;
    if (!old.Open(*archivePath)) return CannotOpen("remove", *archivePath);
    ArchiveOutput output;
    if (!output.Open(*archivePath) || !old.CopyTo(output)) return CannotWrite("remove", *archivePath);
    auto builder = MpqBuilder::Edit(output, old.Reader(), old.Fetcher(), old.Length(), MpqCompression::Implode, *archivePath);
    if (!builder) return Fail("remove", builder.error());
    int status = StatusOk;
    std::size_t removed = 0;
    for (const std::string& name : names) {
        if (name == "(listfile)" || name == "(attributes)") {
            std::fprintf(stderr, "quillet remove: %s: the archive keeps it up to date itself\n", name.c_str());
            status = StatusFailed;
        } else if (builder->Remove(name)) {
            ++removed;
        } else {
            std::fprintf(stderr, "quillet remove: %s is not in %s\n", name.c_str(), archivePath->c_str());
            status = std::max<int>(status, StatusNotInArchive);
        }
    }
    if (removed == 0) return status;  // nothing to change: the archive stays as it is
    if (kq::Status s = builder->Finish(); !s) return Fail("remove", s.error());
    if (!output.Commit()) return CannotWrite("remove", *archivePath);
    return status;
}

int RunCompact(const Arguments& args) {
    if (args.size() != 1 || args[0].starts_with("-")) return UsageError("compact", "give one archive");
    const std::string archivePath(args[0]);
    EditedArchive old;
    if (!old.Open(archivePath)) return CannotOpen("compact", archivePath);
    // The old archive is only read; the new one is written whole.
    class NoSink final : public ArchiveSink {
        bool Append(std::span<const std::uint8_t>) override { return true; }
        bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return true; }
    } none;
    auto loaded = MpqBuilder::Edit(none, old.Reader(), old.Fetcher(), old.Length(), MpqCompression::Implode, archivePath);
    if (!loaded) return Fail("compact", loaded.error());
    ArchiveOutput output;
    if (!output.Open(archivePath)) return CannotWrite("compact", archivePath);
    auto builder = MpqBuilder::Compacted(output, *loaded, old.Reader());
    if (!builder) return Fail("compact", builder.error());
    if (kq::Status s = builder->Finish(); !s) return Fail("compact", s.error());
    if (!output.Commit()) return CannotWrite("compact", archivePath);
    return StatusOk;
}

}  // namespace kq::cli
