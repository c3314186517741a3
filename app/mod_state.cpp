/*
 * Tells how a mod folder file relates to the open game archives by comparing bytes, and words the
 * result for the source label that FileSourceName builds.
 */
#include "app/mod_state.h"

#include "app/game_data.h"
#include "gamefiles/archive_set.h"

namespace kq {

std::vector<GameArchiveRef> OpenGameArchiveRefs() {
    std::vector<GameArchiveRef> archives;
    // Slot order is the order in which the archives are compared; closed ones are skipped.
    for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot) {
        if (ArchiveSet[slot] == NoHandle) continue;
        const std::string& name = ArchiveFileNames[slot];
        const std::size_t slash = name.find_last_of("\\/");
        // "\d2char.mpq" becomes "d2char.mpq"; a name without a slash is kept whole.
        archives.push_back({slash == std::string::npos ? name : name.substr(slash + 1), ArchiveSet[slot]});
    }
    return archives;
}

std::string ModStateSuffix(std::string_view gamePath, std::span<const std::uint8_t> localBytes) {
    const DiffEntry entry = DiffModBytes(gamePath, localBytes, OpenGameArchiveRefs());
    switch (entry.state) {
    case ModState::Same: return ", same as " + entry.archive;
    case ModState::Overriding: return ", overriding " + entry.archive;
    default: return ", added";
    }
}

}  // namespace kq
