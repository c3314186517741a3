/*
 * Decides for each mod file whether the game already has it, by finding the first open archive
 * that holds its path and comparing sizes, then bytes, with that copy. DiffModBytes and
 * DiffModFile share this path and differ in where the mod's bytes come from: a span in memory, or
 * a file read on demand through a callback. An entry starts as Added and is given an archive name
 * and another state only once an archive is found.
 */
#include "modding/mod_diff.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/memory.h"

namespace kq {

namespace {

// The order of `archives` is the precedence: once one holds the path, later ones are not asked,
// even if their copy would match. The pointer goes into the caller's span.
const GameArchiveRef* FirstHolding(std::string_view gamePath, std::span<const GameArchiveRef> archives) {
    for (const GameArchiveRef& game : archives)
        if (game.handle != NoHandle && ArchiveHasFile(game.handle, gamePath)) return &game;
    return nullptr;
}

// The archive's copy is the same as `mine` when it has its size and bytes;
// `mine` is fetched only when the sizes agree.
template <typename Fetch>
bool SameAsArchive(ArchiveHandle archive, std::string_view gamePath, std::uint64_t mySize, Fetch fetchMine) {
    MpqFile file = NoHandle;
    // A copy that cannot be opened or read in full counts as different, so a file is called the
    // same only after a complete comparison.
    if (!OpenArchiveFile(archive, gamePath, 0, &file)) return false;
    bool same = false;
    const std::uint32_t size = GetArchiveFileSize(file, 0);
    if (size == mySize) {
        CountedVector<std::uint8_t> theirs(size);
        std::uint32_t copied = 0;
        ReadArchiveFile(file, theirs.data(), size, &copied, 0);
        if (copied == size) {
            const std::optional<std::span<const std::uint8_t>> mine = fetchMine();
            // The size is checked again because std::equal reads as many bytes of `theirs` as
            // `mine` has.
            same = mine && mine->size() == size && std::equal(mine->begin(), mine->end(), theirs.begin());
        }
    }
    CloseArchiveFile(file);
    return same;
}

}  // namespace

DiffEntry DiffModBytes(std::string_view gamePath, std::span<const std::uint8_t> mine,
                       std::span<const GameArchiveRef> archives) {
    DiffEntry entry{std::string(gamePath), ModState::Added, {}};
    const GameArchiveRef* game = FirstHolding(gamePath, archives);
    if (!game) return entry;
    entry.archive = game->name;
    const bool same = SameAsArchive(game->handle, gamePath, mine.size(),
                                    [&]() -> std::optional<std::span<const std::uint8_t>> { return mine; });
    entry.state = same ? ModState::Same : ModState::Overriding;
    return entry;
}

DiffEntry DiffModFile(const ModFile& file, std::span<const GameArchiveRef> archives) {
    DiffEntry entry{file.gamePath, ModState::Added, {}};
    const GameArchiveRef* game = FirstHolding(file.gamePath, archives);
    if (!game) return entry;
    entry.archive = game->name;
    auto input = InputFile::Open(file.localPath);
    const std::optional<std::uint64_t> size = input ? input->Size() : std::nullopt;
    // Declared outside the callback because the span it returns points into this vector and must
    // stay valid while the bytes are compared.
    std::vector<std::uint8_t> mine;
    const bool same = size && SameAsArchive(game->handle, file.gamePath, *size,
                                            [&]() -> std::optional<std::span<const std::uint8_t>> {
                                                mine.resize(static_cast<std::size_t>(*size));
                                                // A short read, as when the file shrank after its
                                                // size was taken, gives no bytes and so ends as
                                                // Overriding.
                                                if (input->Read(mine) != mine.size()) return std::nullopt;
                                                return std::span<const std::uint8_t>(mine);
                                            });
    entry.state = same ? ModState::Same : ModState::Overriding;
    return entry;
}

std::vector<DiffEntry> DiffModFiles(const std::vector<ModFile>& files, std::span<const GameArchiveRef> archives) {
    std::vector<DiffEntry> entries;
    entries.reserve(files.size());
    for (const ModFile& file : files) entries.push_back(DiffModFile(file, archives));
    return entries;
}

const char* ModStateName(ModState state) {
    switch (state) {
    case ModState::Added: return "added";
    case ModState::Overriding: return "overriding";
    case ModState::Same: return "same";
    case ModState::Untouched: return "untouched";
    }
    return "";
}

}  // namespace kq
