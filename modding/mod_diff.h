#pragma once
// What a mod folder changes: each of its files as added (no game archive
// has it), overriding (an archive has it with other bytes) or the same
// (byte-identical to the archive's copy), against the first archive in the
// game's order that holds its name.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/mpq_reader.h"
#include "modding/mod_files.h"

namespace kq {

// One of the game's archives, open for reading, with the file name the
// diff reports ("d2data.mpq"). The caller opens and closes it.
struct GameArchiveRef {
    std::string name;
    ArchiveHandle handle = NoHandle;
};

enum class ModState { Added, Overriding, Same, Untouched };

struct DiffEntry {
    std::string gamePath;
    ModState state = ModState::Added;
    std::string archive;  // the archive holding the game's copy
};

// A file's state by its bytes as they are now.
DiffEntry DiffModBytes(std::string_view gamePath, std::span<const std::uint8_t> mine,
                       std::span<const GameArchiveRef> archives);
// A file's state; its bytes are read only when an archive's copy has its
// size. A file that cannot be read is overriding.
DiffEntry DiffModFile(const ModFile& file, std::span<const GameArchiveRef> archives);
std::vector<DiffEntry> DiffModFiles(const std::vector<ModFile>& files, std::span<const GameArchiveRef> archives);

// "added", "overriding", "same", "untouched".
const char* ModStateName(ModState state);

}  // namespace kq
