#pragma once
// The GameFileSource over the locator: the mod folder first while "Use Local
// Files" is on, then the open archives in their order, as LoadGameFile reads.
#include "archive/game_file_source.h"

namespace kq {

class LocatorFileSource final : public GameFileSource {
public:
    Result<std::vector<std::uint8_t>> Fetch(std::string_view gamePath) const override;
};

}  // namespace kq
