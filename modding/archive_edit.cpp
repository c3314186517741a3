/*
 * Adds files to an MPQ archive, removes them, or rewrites it compactly, with the result going
 * through an ArchiveOutput. Adding and removing first copy the old archive into the output, then
 * let an MpqBuilder edit it while EditedArchive supplies the old bytes and decoded files.
 * Compacting skips that copy and builds the output from the loaded entries. In all three, Finish
 * must succeed before Commit is called, and an earlier error returns without committing.
 */
#include "modding/archive_edit.h"

#include <algorithm>

#include "archive/mpq_reader.h"
#include "modding/archive_output.h"
#include "modding/mod_files.h"
#include "platform/files.h"

namespace kq {

namespace {

// The archive being edited: its bytes for positioned reads, and its files
// decoded by our reader.
class EditedArchive {
public:
    // Opens the path twice: as a plain file for positioned reads and copying, and as an archive
    // for decoding files by name. The length is needed by CopyTo and the builder, so an unknown
    // size counts as a failed open.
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
    // The returned function holds a pointer to this object, as does the one from Fetcher, so the
    // object must outlive any builder using them. The callers see to it by declaring the archive
    // before the builder.
    ArchiveReadAt Reader() {
        return [this](std::uint64_t offset, std::span<std::uint8_t> buffer) { return file_->ReadAt(offset, buffer); };
    }
    ArchiveFetch Fetcher() {
        return [this](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            // A name the archive lacks and a file that will not open both give nullopt, while an
            // empty file gives an empty vector.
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
            // The last piece is shorter: 2.5 MiB go out as 1, 1 and 0.5 MiB. Asking for a full
            // piece there would come up short and look like a read error.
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

Fault CannotOpen(const std::string& path) {
    return Fault{FaultKind::BadInput, "", path, "cannot open the archive (missing, unreadable or not an MPQ archive)"};
}

Fault CannotWrite(const std::string& path) {
    return Fault{FaultKind::BadInput, "", path, "the archive cannot be written; it is unchanged"};
}

}  // namespace

Result<AddedFile> ReadAddedFile(const std::string& path, const std::string& name) {
    if (auto problem = CheckArchiveName(name))
        return Fault{FaultKind::BadInput, "", name, "it cannot be a name in an archive: " + *problem};
    auto local = ReadLocalFileWithTime(path);
    if (!local) {
        // Looked up only after the read has failed, to tell a missing file from one that is there
        // but unreadable.
        if (!PathExists(path)) return Fault{FaultKind::NotFound, "", path, ""};
        return Fault{FaultKind::BadInput, "", path, "the file cannot be read"};
    }
    return AddedFile{name, std::move(local->bytes), local->fileTime};
}

Status AddToArchive(const std::string& archivePath, const std::vector<AddedFile>& files, MpqCompression compression,
                    const WriteProgress& progress) {
    // All names are checked before the archive is opened, so one bad name stops the whole call
    // before any copying.
    for (const AddedFile& f : files)
        if (auto problem = CheckArchiveName(f.name))
            return Fault{FaultKind::BadInput, "", f.name, "it cannot be a name in an archive: " + *problem};
    EditedArchive old;
    if (!old.Open(archivePath)) return CannotOpen(archivePath);
    ArchiveOutput output;
    if (!output.Open(archivePath) || !old.CopyTo(output)) return CannotWrite(archivePath);
    // The output must already hold the full copy here, since the builder is given the old
    // archive's length along with it.
    auto builder = MpqBuilder::Edit(output, old.Reader(), old.Fetcher(), old.Length(), compression, archivePath);
    if (!builder) return builder.error();
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The first file that fails ends the call before Commit, so the files added ahead of it
        // are not committed either.
        if (Status s = builder->Add(files[i].name, files[i].bytes, files[i].fileTime); !s) return s.error();
        // Counts files already added, 1 of 3 up to 3 of 3; Finish and Commit are still to come at
        // the last call.
        if (progress) progress(i + 1, files.size());
    }
    if (Status s = builder->Finish(); !s) return s.error();
    if (!output.Commit()) return CannotWrite(archivePath);
    return {};
}

// A name that cannot be removed becomes a fault in the outcome and does not stop the others, so a
// successful result may carry both removals and faults. The archive is committed once at least one
// name was removed.
Result<RemoveOutcome> RemoveFromArchive(const std::string& archivePath, const std::vector<std::string>& names) {
    EditedArchive old;
    if (!old.Open(archivePath)) return CannotOpen(archivePath);
    ArchiveOutput output;
    if (!output.Open(archivePath) || !old.CopyTo(output)) return CannotWrite(archivePath);
    auto builder = MpqBuilder::Edit(output, old.Reader(), old.Fetcher(), old.Length(), MpqCompression::Implode, archivePath);
    if (!builder) return builder.error();
    RemoveOutcome outcome;
    for (const std::string& name : names) {
        if (name == "(listfile)" || name == "(attributes)")
            outcome.faults.push_back(Fault{FaultKind::BadInput, "", name, "the archive keeps it up to date itself"});
        else if (builder->Remove(name))
            ++outcome.removed;
        else
            outcome.faults.push_back(Fault{FaultKind::NotFound, "", name, "in " + archivePath});
    }
    if (outcome.removed == 0) return outcome;  // nothing to change: the archive stays as it is
    if (Status s = builder->Finish(); !s) return s.error();
    if (!output.Commit()) return CannotWrite(archivePath);
    return outcome;
}

Status CompactArchive(const std::string& archivePath) {
    EditedArchive old;
    if (!old.Open(archivePath)) return CannotOpen(archivePath);
    // The old archive is only read; the new one is written whole.
    class NoSink final : public ArchiveSink {
        // Answers true while dropping the bytes, so that a builder can be made with Edit just to
        // load the old archive's entries.
        bool Append(std::span<const std::uint8_t>) override { return true; }
        bool WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { return true; }
    } none;
    // Loading comes before the output is opened, so an archive whose entries cannot be loaded
    // fails without any output being started.
    auto loaded = MpqBuilder::Edit(none, old.Reader(), old.Fetcher(), old.Length(), MpqCompression::Implode, archivePath);
    if (!loaded) return loaded.error();
    ArchiveOutput output;
    if (!output.Open(archivePath)) return CannotWrite(archivePath);
    // The entries come from the first builder and the file contents from the old archive's reader,
    // so both must stay alive until Finish is done.
    auto builder = MpqBuilder::Compacted(output, *loaded, old.Reader());
    if (!builder) return builder.error();
    if (Status s = builder->Finish(); !s) return s.error();
    if (!output.Commit()) return CannotWrite(archivePath);
    return {};
}

}  // namespace kq
