/*
 * Finds game files by path, either as loose local files or inside the open archives, and loads,
 * tests for or extracts them. Local lookups come first when UseLocalFiles is set and the call does
 * not refuse them; otherwise a slot is turned into an archive handle and the archive reader does
 * the search. Loaded files are handed over as MemAlloc blocks that the caller then owns.
 * Extraction streams an archive file through a buffer into a replacing writer.
 */
#include "archive/locator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/game_paths.h"
#include "platform/memory.h"
#include "platform/message_box.h"

namespace kq {

int UseLocalFiles = 0;

namespace {

constexpr std::uint32_t TransferBufferSize = 4 * 1024 * 1024;
constexpr std::uint32_t UnknownSize = 0xFFFFFFFF;

void ReportError(std::string_view text) { ShowMessage(text, "Error", MessageIcon::None, MessageButtons::Ok); }

// Slots outside 0 to ArchiveSlotCount - 1 give NoHandle, so ArchiveSet is not indexed past its
// ends.
ArchiveHandle HandleOfSlot(ArchiveSlot slot) {
    if (slot < 0 || slot >= ArchiveSlotCount) return NoHandle;
    return ArchiveSet[slot];
}

// The existing local file or directory for a game path, matched without
// regard to case; nothing for a path that would leave the local folder.
std::optional<std::string> LocalPathOf(std::string_view gamePath) {
    if (CheckGamePath(gamePath) != GamePathProblem::None) return std::nullopt;
    return ResolveExisting("", GamePathToRelative(gamePath));
}

}  // namespace

MpqFile FindArchiveFile(std::string_view gamePath, ArchiveSlot slot) {
    ArchiveHandle archive = NoHandle;
    if (slot != AnySlot) {
        archive = HandleOfSlot(slot);
        // OpenArchiveFile takes NoHandle as a search of every archive, so without this return an
        // empty slot would find files belonging to other slots.
        if (archive == NoHandle) return NoHandle;
    }
    MpqFile file = NoHandle;
    return OpenArchiveFile(archive, gamePath, 0, &file) ? file : NoHandle;
}

std::uint8_t* ReadLocalFile(std::string_view gamePath, std::uint32_t* sizeOut) {
    auto path = LocalPathOf(gamePath);
    if (!path) return nullptr;
    auto file = InputFile::Open(*path);
    if (!file) return nullptr;
    auto size = file->Size();
    // A size of 0xFFFFFFFF or more is refused because it would not fit the 32-bit length or would
    // read as UnknownSize.
    if (!size || *size >= UnknownSize) {
        ReportError("Cannot retrieve size of file ");
        return nullptr;
    }
    auto length = static_cast<std::uint32_t>(*size);
    if (sizeOut) *sizeOut = length;
    // At least one byte is requested, so an empty file still asks for a real block.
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

std::uint8_t* LoadGameFile(std::string_view gamePath, std::uint32_t* sizeOut, ArchiveSlot slot, int noLocal) {
    if (UseLocalFiles && !noLocal) {
        // A null result, whether the file is absent or could not be loaded, falls through to the
        // archives.
        if (auto* block = ReadLocalFile(gamePath, sizeOut)) return block;
    }
    MpqFile file = FindArchiveFile(gamePath, slot);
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
    if (!block || !ReadArchiveFile(file, block, size, &copied, 0) || copied == 0)
        ReportError("Error reading file ");
    CloseArchiveFile(file);
    return block;
}

int GameFileExists(std::string_view gamePath, ArchiveSlot slot, int noLocal) {
    if (UseLocalFiles && !noLocal && LocalPathOf(gamePath)) return 1;
    // A slot without an archive has handle -1 too, which asks every archive.
    return ArchiveHasFile(slot == AnySlot ? NoHandle : HandleOfSlot(slot), gamePath);
}

// The file must be freshly opened: the loop counts down from its full size, while reads go on from
// its current position. The handle stays the caller's to close.
bool WriteLocalCopy(MpqFile file, std::string_view gamePath, const std::string& folder) {
    if (GamePathProblem problem = CheckGamePath(gamePath); problem != GamePathProblem::None) {
        ReportError(DescribeUnsafeGamePath(gamePath, problem));
        return false;
    }
    MemBlock buffer(static_cast<std::uint8_t*>(MemAlloc(TransferBufferSize)));
    if (!buffer) {
        ReportError("Error reading file ");
        return false;
    }
    // Every directory of the path first, outermost first.
    const std::string relative = GamePathToRelative(gamePath);
    // For "a/b/c.txt" this makes "a", then "a/b"; the last part has no slash after it and is left
    // to the writer.
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        MakeDirectory(ResolveForWriting(folder, relative.substr(0, slash)));

    ReplacingFileWriter writer;
    if (!writer.Open(ResolveForWriting(folder, relative))) {
        ReportError("Cannot Create file ");
        return false;
    }
    std::uint32_t remaining = GetArchiveFileSize(file, 0);
    if (remaining == UnknownSize) {
        ReportError("Cannot retrieve size of file ");
        return false;  // the writer abandons its file; the old copy stays
    }
    while (remaining > 0) {
        std::uint32_t copied = 0;
        // ReadArchiveFile can succeed with nothing copied, so zero bytes must count as failure or
        // the loop would not end. A 10 MiB file takes reads of 4, 4 and 2 MiB; an empty one skips
        // the loop and is committed empty.
        if (!ReadArchiveFile(file, buffer.get(), std::min(remaining, TransferBufferSize), &copied, 0) || copied == 0 ||
            !writer.Write({buffer.get(), copied}))
            return false;
        remaining -= std::min(remaining, copied);
    }
    // The old local copy is replaced only by a complete new one.
    return writer.Commit();
}

int ExtractGameFile(std::string_view gamePath, ArchiveSlot slot) {
    MpqFile file = FindArchiveFile(gamePath, slot);
    if (file == NoHandle) return -1;
    // The empty folder is the same base that LocalPathOf searches.
    WriteLocalCopy(file, gamePath, "");
    CloseArchiveFile(file);
    return 0;
}

}  // namespace kq
