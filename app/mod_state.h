#pragma once
// What a file of the mod folder is to the game: added (no game archive has
// it), overriding an archive's copy of other bytes, or the same bytes as the
// copy of the first archive (in the game's order) that has it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modding/mod_diff.h"

namespace kq {

// The game's open archives (patch_d2, d2exp, d2data, d2char), named
// without their folder.
std::vector<GameArchiveRef> OpenGameArchiveRefs();

// ", added", ", overriding d2char.mpq" or ", same as d2data.mpq", for the
// source label of a file shown from the mod folder.
std::string ModStateSuffix(std::string_view gamePath, std::span<const std::uint8_t> localBytes);

}  // namespace kq
