/*
 * Defines the shared table of archive handles; every slot starts out as NoHandle.
 */
#include "gamefiles/archive_set.h"

namespace kq {

std::array<ArchiveHandle, ArchiveSlotCount> ArchiveSet = {NoHandle, NoHandle, NoHandle, NoHandle, NoHandle,
                                                          NoHandle, NoHandle, NoHandle, NoHandle, NoHandle};

}  // namespace kq
