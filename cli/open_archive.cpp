/*
 * Owns one archive handle and reads whole files through it. Open either yields an object that
 * holds a valid handle or reports and yields nothing. Read turns the typed name into a game path
 * and tells an absent file from one that will not open, and ReadFor maps that result to an exit
 * status.
 */
#include "cli/open_archive.h"

#include <algorithm>
#include <cstdio>

#include "cli/quillet.h"

namespace kq::cli {

std::optional<OpenedArchive> OpenedArchive::Open(const std::string& path) {
    ArchiveHandle handle = NoHandle;
    if (!OpenArchive(path, 0, 0, &handle)) {
        std::fprintf(stderr, "quillet: cannot open archive %s (missing, unreadable or not an MPQ archive)\n",
                     path.c_str());
        return std::nullopt;
    }
    // The temporary is moved into the optional; the move leaves NoHandle behind, so its destructor
    // does not close the archive just opened.
    return OpenedArchive(handle, path);
}

OpenedArchive::~OpenedArchive() {
    if (handle_ != NoHandle) CloseArchive(handle_);
}

std::string GameName(std::string_view typed) {
    std::string name(typed);
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

OpenedArchive::ReadResult OpenedArchive::Read(std::string_view typed, CountedVector<std::uint8_t>& bytes) const {
    const std::string name = GameName(typed);
    // Asked before opening, so that a failure to open a file the archive holds can count as
    // damage.
    if (!ArchiveHasFile(handle_, name)) return ReadResult::NotInArchive;
    MpqFile file = NoHandle;
    if (!OpenArchiveFile(handle_, name, 0, &file)) return ReadResult::Damaged;
    bytes.resize(GetArchiveFileSize(file, 0));
    std::uint32_t copied = 0;
    ReadArchiveFile(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &copied, 0);
    CloseArchiveFile(file);
    return ReadResult::Ok;
}

int OpenedArchive::ReadFor(std::string_view command, std::string_view name, CountedVector<std::uint8_t>& bytes) const {
    switch (Read(name, bytes)) {
    case ReadResult::Ok: return StatusOk;
    case ReadResult::NotInArchive:
        std::fprintf(stderr, "quillet %.*s: %.*s is not in %s\n", static_cast<int>(command.size()), command.data(),
                     static_cast<int>(name.size()), name.data(), path_.c_str());
        return StatusNotInArchive;
    case ReadResult::Damaged: break;  // the reader has reported the damage
    }
    return StatusFailed;
}

}  // namespace kq::cli
