#pragma once
// The process-wide set of archive handles, one per slot.
#include <array>

#include "archive/mpq_reader.h"

namespace kq {

// 0 patch_d2.mpq, 1 d2exp.mpq, 2 d2data.mpq, 3 d2char.mpq, 4 the local
// folder (never an archive), 5 the other MPQ the user opened; 6..9 unused.
// As an argument, slot -1 means any open archive, in the order of opening.
using ArchiveSlot = int;
inline constexpr int ArchiveSlotCount = 10;
inline constexpr ArchiveSlot AnySlot = -1;
inline constexpr ArchiveSlot PatchSlot = 0;
inline constexpr ArchiveSlot ExpansionSlot = 1;
inline constexpr ArchiveSlot DataSlot = 2;
inline constexpr ArchiveSlot CharSlot = 3;
inline constexpr ArchiveSlot LocalSlot = 4;
inline constexpr ArchiveSlot OtherSlot = 5;

extern std::array<ArchiveHandle, ArchiveSlotCount> ArchiveSet;

}  // namespace kq
