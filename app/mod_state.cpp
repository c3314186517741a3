#include "app/mod_state.h"

#include <algorithm>

#include "app/game_data.h"
#include "archive/archive_set.h"
#include "archive/mpq_reader.h"
#include "platform/memory.h"

namespace kq {

std::string ModStateSuffix(std::string_view gamePath, std::span<const std::uint8_t> localBytes) {
    for (ArchiveSlot slot = PatchSlot; slot <= CharSlot; ++slot) {
        const ArchiveHandle archive = ArchiveSet[slot];
        if (archive == NoHandle || !ArchiveHasFile(archive, gamePath)) continue;
        MpqFile file = NoHandle;
        bool same = false;
        if (OpenArchiveFile(archive, gamePath, 0, &file)) {
            const std::uint32_t size = GetArchiveFileSize(file, 0);
            if (size == localBytes.size()) {
                CountedVector<std::uint8_t> theirs(size);
                std::uint32_t copied = 0;
                ReadArchiveFile(file, theirs.data(), size, &copied, 0);
                same = copied == size && std::equal(localBytes.begin(), localBytes.end(), theirs.begin());
            }
            CloseArchiveFile(file);
        }
        const std::string& name = ArchiveFileNames[slot];
        const std::size_t slash = name.find_last_of("\\/");
        const std::string shown = slash == std::string::npos ? name : name.substr(slash + 1);
        return (same ? ", same as " : ", overriding ") + shown;
    }
    return ", added";
}

}  // namespace kq
