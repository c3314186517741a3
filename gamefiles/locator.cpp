/*
 * Finds, reads and copies out game files. Reads try the local folder first when UseLocalFiles is
 * set, then open the file in an archive, take its size, fill a MemAlloc block and close the file;
 * the block belongs to the caller. Copying checks the game path, resolves the target, makes its
 * folders and streams the archive file in pieces, either through a writer that commits by itself
 * or into a FileBatch. The copy steps hand a LocalCopyFault upward, which WriteLocalCopy turns
 * into message boxes.
 */
#include "gamefiles/locator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fault_text.h"
#include "platform/file_batch.h"
#include "platform/files.h"
#include "platform/game_paths.h"
#include "platform/memory.h"
#include "platform/message_box.h"

namespace kq {

int UseLocalFiles = 0;

namespace {

// Most bytes moved by one read while copying: a 10 MiB file goes in pieces of 4, 4 and 2 MiB.
constexpr std::uint32_t TransferBufferSize = 4 * 1024 * 1024;
// GetArchiveFileSize gives this when it cannot tell the size, so test for it before using the
// number as a length.
constexpr std::uint32_t UnknownSize = 0xFFFFFFFF;

void ReportError(std::string_view text) { ShowMessage(text, "Error", MessageIcon::None, MessageButtons::Ok); }

// The range check also catches AnySlot, which is -1, before it can index the array; a caller that
// means any archive has to test for it first.
ArchiveHandle HandleOfSlot(ArchiveSlot slot) {
    if (slot < 0 || slot >= ArchiveSlotCount) return NoHandle;
    return ArchiveSet[slot];
}

// The existing local file or directory for a game path, matched without
// regard to case; nothing for a path that would leave the local folder.
std::optional<std::string> LocalPathOf(std::string_view gamePath) {
    // Checked before the file system is asked, so a path leading out of the folder counts as not
    // found.
    if (CheckGamePath(gamePath) != GamePathProblem::None) return std::nullopt;
    return ResolveExisting("", GamePathToRelative(gamePath));
}

}  // namespace

bool LocalCopyExists(std::string_view gamePath) { return LocalPathOf(gamePath).has_value(); }

// The file returned is open and must be closed by the caller with CloseArchiveFile. Without
// `faults` the damage notices gather in `found` and are shown here, even when the open failed;
// with it `found` stays empty and no box appears.
MpqFile FindArchiveFile(std::string_view gamePath, ArchiveSlot slot, FaultList* faults) {
    ArchiveHandle archive = NoHandle;
    if (slot != AnySlot) {
        archive = HandleOfSlot(slot);
        // An empty slot has to stop here: passed on as the archive, NoHandle would search every
        // open one.
        if (archive == NoHandle) return NoHandle;
    }
    MpqFile file = NoHandle;
    FaultList found;
    const bool opened = OpenArchiveFile(archive, gamePath, 0, &file, faults ? faults : &found);
    for (const Fault& fault : found) {
        const FaultBox box = DesktopMessageFor(fault);
        ShowMessage(box.text, box.caption, box.icon, MessageButtons::Ok);
    }
    return opened ? file : NoHandle;
}

std::uint8_t* ReadLocalFile(std::string_view gamePath, std::uint32_t* sizeOut) {
    auto path = LocalPathOf(gamePath);
    return path ? ReadFileAtPath(*path, sizeOut) : nullptr;
}

std::uint8_t* ReadFileAtPath(const std::string& path, std::uint32_t* sizeOut) {
    auto file = InputFile::Open(path);
    if (!file) return nullptr;
    auto size = file->Size();
    // Sizes are handed out in 32 bits and 0xFFFFFFFF stands for unknown, so the largest file
    // accepted has 0xFFFFFFFE bytes.
    if (!size || *size >= UnknownSize) {
        ReportError("Cannot retrieve size of file ");
        return nullptr;
    }
    auto length = static_cast<std::uint32_t>(*size);
    if (sizeOut) *sizeOut = length;
    // At least one byte is requested, so an empty file gets a block too and null keeps meaning
    // failure.
    auto* block = static_cast<std::uint8_t*>(MemAlloc(std::max<std::uint32_t>(length, 1)));
    if (!block) {
        ReportError("Error reading file ");
        return nullptr;
    }
    std::size_t read = file->Read({block, length});
    if (read == 0 || read != length) {
        // The block is returned all the same; what was not read is zeros.
        std::memset(block + read, 0, length - read);
        ReportError("Error reading file ");
    }
    return block;
}

// A null from the local folder, whether the file is missing or could not be loaded, falls through
// to the archives. `slot` limits only the archive search.
std::uint8_t* LoadGameFile(std::string_view gamePath, std::uint32_t* sizeOut, ArchiveSlot slot, int noLocal,
                           FaultList* faults) {
    if (UseLocalFiles && !noLocal) {
        if (auto* block = ReadLocalFile(gamePath, sizeOut)) return block;
    }
    MpqFile file = FindArchiveFile(gamePath, slot, faults);
    if (file == NoHandle) return nullptr;
    std::uint32_t size = GetArchiveFileSize(file, 0);
    if (sizeOut) *sizeOut = size;
    if (size == UnknownSize) {
        ReportError("Cannot retrieve size of file ");
        CloseArchiveFile(file);
        return nullptr;
    }
    auto* block = static_cast<std::uint8_t*>(MemAlloc(std::max<std::uint32_t>(size, 1)));
    std::uint32_t copied = 0;
    // The null test stands first so that a failed allocation never reaches ReadArchiveFile;
    // control then still passes the close below.
    if (!block || !ReadArchiveFile(file, block, size, &copied, 0) || copied == 0)
        ReportError("Error reading file ");
    CloseArchiveFile(file);
    return block;
}

// A local match answers 1 whatever the slot, since slots apply only to archives.
int GameFileExists(std::string_view gamePath, ArchiveSlot slot, int noLocal) {
    if (UseLocalFiles && !noLocal && LocalPathOf(gamePath)) return 1;
    // A slot without an archive has handle -1 too, which asks every archive.
    return ArchiveHasFile(slot == AnySlot ? NoHandle : HandleOfSlot(slot), gamePath);
}

namespace {

// Longest name of one path component and of a whole path on the systems we
// run on.
constexpr std::size_t MaxComponentLength = 255;
constexpr std::size_t MaxPathLength = 4095;

// Whether the last component names a file: "sub\" and "." do not.
bool NamesAFile(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    // For "sub/x.txt" the slash is at 3 and the name starts at 4; without a slash the whole string
    // is the name.
    const std::string_view last = std::string_view(relative).substr(slash == std::string::npos ? 0 : slash + 1);
    return !last.empty() && last != ".";
}

// Measures the bytes between slashes, then the rest after the last one. In "ab/cde" the lengths
// are 2 and 3; 255 still passes, 256 does not.
bool HasOverlongComponent(const std::string& relative) {
    std::size_t start = 0;
    for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1)
        if (slash - start > MaxComponentLength) return true;
    return relative.size() - start > MaxComponentLength;
}

// The folders made for one copy, removed again (innermost first) unless the
// copy is kept.
class CreatedFolders {
public:
    // Goes backwards because a folder can be removed only once it is empty: for "a/b", "b" has to
    // go before "a".
    ~CreatedFolders() {
        if (keep_) return;
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectory(*it);
    }
    void Add(std::string folder) { folders_.push_back(std::move(folder)); }
    void Keep() { keep_ = true; }

private:
    std::vector<std::string> folders_;
    bool keep_ = false;
};

// `buffer` must hold TransferBufferSize bytes. An empty archive file skips the loop and is
// committed as an empty copy.
LocalCopyFault CopyFile(MpqFile file, const std::string& target, std::uint8_t* buffer) {
    ReplacingFileWriter writer;
    if (!writer.Open(target)) return errno == ENAMETOOLONG ? LocalCopyFault::NameTooLong : LocalCopyFault::CannotCreateFile;
    std::uint32_t remaining = GetArchiveFileSize(file, 0);
    if (remaining == UnknownSize) return LocalCopyFault::CannotReadFile;  // the writer abandons its file
    while (remaining > 0) {
        std::uint32_t copied = 0;
        // A read that succeeds with no bytes counts as a failure too; otherwise `remaining` would
        // never shrink and the loop would not end.
        if (!ReadArchiveFile(file, buffer, std::min(remaining, TransferBufferSize), &copied, 0) || copied == 0)
            return LocalCopyFault::CannotReadFile;
        if (!writer.Write({buffer, copied})) return LocalCopyFault::CannotWriteFile;
        // The minimum keeps the unsigned count from wrapping below zero.
        remaining -= std::min(remaining, copied);
    }
    // The old local copy is replaced only by a complete new one.
    return writer.Commit() ? LocalCopyFault::None : LocalCopyFault::CannotWriteFile;
}

// `buffer` may be smaller than TransferBufferSize but must hold the whole file if that is less, as
// no read asks for more than the smaller of the two.
LocalCopyFault CopyIntoBatch(MpqFile file, const std::string& target, std::uint8_t* buffer, FileBatch& batch) {
    const std::optional<std::size_t> out = batch.Open(target);
    if (!out) return errno == ENAMETOOLONG ? LocalCopyFault::NameTooLong : LocalCopyFault::CannotCreateFile;
    std::uint32_t remaining = GetArchiveFileSize(file, 0);
    while (remaining != UnknownSize && remaining > 0) {
        std::uint32_t copied = 0;
        if (!ReadArchiveFile(file, buffer, std::min(remaining, TransferBufferSize), &copied, 0) || copied == 0) break;
        if (!batch.Append(*out, {buffer, copied})) return LocalCopyFault::CannotWriteFile;
        remaining -= std::min(remaining, copied);
    }
    // Nonzero both after a read that broke off and for UnknownSize, which never enters the loop;
    // either way the partial entry leaves the batch.
    if (remaining != 0) {
        batch.Discard(*out);
        return LocalCopyFault::CannotReadFile;
    }
    return batch.Close(*out) ? LocalCopyFault::None : LocalCopyFault::CannotWriteFile;
}

}  // namespace

// The name checks run before anything is created, so a refused path leaves no trace on disk. The
// caller keeps `file` and closes it.
LocalCopyFault CopyToLocalFolder(MpqFile file, std::string_view gamePath, const std::string& folder,
                                 FileBatch* batch) {
    if (CheckGamePath(gamePath) != GamePathProblem::None) return LocalCopyFault::UnsafePath;
    const std::string relative = GamePathToRelative(gamePath);
    if (!NamesAFile(relative)) return LocalCopyFault::NotAFileName;
    if (HasOverlongComponent(relative)) return LocalCopyFault::NameTooLong;
    const std::string target = batch ? batch->Resolve(folder, relative) : ResolveForWriting(folder, relative);
    if (target.size() > MaxPathLength) return LocalCopyFault::NameTooLong;
    if (batch) {
        const std::size_t slash = target.rfind('/');
        if (slash != std::string::npos && slash > 0 && !batch->MakeFolders(target.substr(0, slash)))
            return errno == ENAMETOOLONG ? LocalCopyFault::NameTooLong : LocalCopyFault::CannotCreateFolder;
        // Small files are the common case of a batch: no 4 MiB buffer each.
        const std::uint32_t size = GetArchiveFileSize(file, 0);
        // A 300-byte file gets 300 bytes and an empty one gets 1; UnknownSize is cut to 4 MiB.
        std::vector<std::uint8_t> transfer(std::max<std::uint32_t>(1, std::min(size, TransferBufferSize)));
        return CopyIntoBatch(file, target, transfer.data(), *batch);
    }
    // Allocated before the first folder is made, so running out of memory leaves nothing to undo.
    MemBlock buffer(static_cast<std::uint8_t*>(MemAlloc(TransferBufferSize)));
    if (!buffer) return LocalCopyFault::CannotReadFile;

    // Every directory of the path first, outermost first.
    CreatedFolders created;
    // For "a/b/c.txt" this makes "a", then "a/b"; the file name has no slash after it and is left
    // out.
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        // A leading or doubled slash encloses no name, so there is no folder to make for it.
        if (slash == 0 || relative[slash - 1] == '/') continue;
        const std::string directory = ResolveForWriting(folder, relative.substr(0, slash));
        // Only folders made here are recorded, so cleanup leaves earlier ones alone. A failure is
        // no fault if the directory already exists.
        if (MakeDirectory(directory)) {
            created.Add(directory);
        } else if (!IsDirectory(directory)) {
            return errno == ENAMETOOLONG ? LocalCopyFault::NameTooLong : LocalCopyFault::CannotCreateFolder;
        }
    }
    // The writer lives inside CopyFile and is gone when it returns, before `created` removes the
    // folders on a fault.
    const LocalCopyFault fault = CopyFile(file, target, buffer.get());
    if (fault == LocalCopyFault::None) created.Keep();
    return fault;
}

std::string DescribeLocalCopyFault(std::string_view gamePath, LocalCopyFault fault) {
    switch (fault) {
    case LocalCopyFault::None: return {};
    // The fault does not say which path rule was broken, so the check runs again to name it.
    case LocalCopyFault::UnsafePath: return DescribeUnsafeGamePath(gamePath, CheckGamePath(gamePath));
    case LocalCopyFault::NotAFileName: return "it does not end in a file name";
    case LocalCopyFault::NameTooLong: return "its name is too long for the file system";
    case LocalCopyFault::CannotCreateFolder: return "a folder for it cannot be created";
    case LocalCopyFault::CannotCreateFile: return "it cannot be created";
    case LocalCopyFault::CannotReadFile: return "it cannot be read from its archive";
    case LocalCopyFault::CannotWriteFile: return "it cannot be written completely";
    }
    return {};
}

// No batch is passed, so the outcome is final on return.
bool WriteLocalCopy(MpqFile file, std::string_view gamePath, const std::string& folder) {
    switch (CopyToLocalFolder(file, gamePath, folder)) {
    case LocalCopyFault::None: return true;
    case LocalCopyFault::UnsafePath:
        ReportError(DescribeUnsafeGamePath(gamePath, CheckGamePath(gamePath)));
        return false;
    case LocalCopyFault::CannotReadFile: ReportError("Cannot retrieve size of file "); return false;
    case LocalCopyFault::CannotWriteFile: return false;
    case LocalCopyFault::NotAFileName:
    case LocalCopyFault::NameTooLong:
    case LocalCopyFault::CannotCreateFolder:
    case LocalCopyFault::CannotCreateFile: ReportError("Cannot Create file "); return false;
    }
    return false;
}

// Looks only in archives, even while UseLocalFiles is set.
int ExtractGameFile(std::string_view gamePath, ArchiveSlot slot) {
    MpqFile file = FindArchiveFile(gamePath, slot);
    if (file == NoHandle) return -1;
    WriteLocalCopy(file, gamePath, "");
    CloseArchiveFile(file);
    return 0;
}

}  // namespace kq
