#pragma once
// Reading MPQ archives (version 1, 4096-byte sectors): open an archive, find
// a file by its game path, decode it whole, and hand out its bytes.
#include <cstdint>
#include <string_view>

#include "platform/fault.h"

namespace kq {

// An archive's handle is its OS file descriptor; -1 names no archive, and in
// lookups every open archive in the order of opening.
using ArchiveHandle = std::int32_t;
// An open file inside an archive; -1 names no file.
using MpqFile = std::int32_t;
inline constexpr std::int32_t NoHandle = -1;

int OpenArchive(std::string_view path, int reserved1, int reserved2, ArchiveHandle* archive);
// The reader shows nothing: what goes wrong is added to `faults` (when given)
// for the caller to say. Closing an archive with files still open closes
// them, one ArchiveFileLeftOpen warning each.
int CloseArchive(ArchiveHandle archive, FaultList* faults = nullptr);
int ArchiveHasFile(ArchiveHandle archive, std::string_view name);
// A copy that is damaged (ArchiveFileCorrupt), compressed by a method not
// read (ArchiveMethodUnsupported) or too big for memory (ArchiveFileMemory)
// adds its fault; with -1 the next archive is tried after it.
int OpenArchiveFile(ArchiveHandle archive, std::string_view name, int reserved, MpqFile* file,
                    FaultList* faults = nullptr);
int CloseArchiveFile(MpqFile file);
int ReadArchiveFile(MpqFile file, void* destination, std::uint32_t count, std::uint32_t* copied,
                    int reserved);
std::uint32_t GetArchiveFileSize(MpqFile file, int reserved);

}  // namespace kq
