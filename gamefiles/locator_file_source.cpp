/*
 * Serves a fetch by copying the block from LoadGameFile into a vector, searching any open archive;
 * a null block becomes a NotFound fault.
 */
#include "gamefiles/locator_file_source.h"

#include "gamefiles/locator.h"
#include "platform/memory.h"

namespace kq {

Result<std::vector<std::uint8_t>> LocatorFileSource::Fetch(std::string_view gamePath) const {
    std::uint32_t size = 0;
    const MemBlock data(LoadGameFile(gamePath, &size, AnySlot, 0, faults_));
    if (!data) return Fault{.kind = FaultKind::NotFound, .format = "", .file = std::string(gamePath), .detail = ""};
    return std::vector<std::uint8_t>(data.get(), data.get() + size);
}

}  // namespace kq
